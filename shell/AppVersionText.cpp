/*
 * Builds the title from the version text, so both show the same number.
 */
#include "shell/AppVersionText.h"

#include "foundation/MessageBox.h"
#include "foundation/UtilVersion.h"

namespace sv {

std::string GetVersionText() {
    return GetFileVersionString(std::string());
}

std::string GetTitleText() {
    return std::string(kAppTitle) + " v" + GetVersionText();
}

}  // namespace sv
