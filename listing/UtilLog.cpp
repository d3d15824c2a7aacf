/*
 * Keeps one growing text in a function-local static, which clearing, appending and reading all
 * reach through one accessor.
 */
#include "listing/UtilLog.h"

namespace sv {

namespace {
std::string& BuildLog() {
    static std::string log;
    return log;
}
}  // namespace

void ClearBuildLog() { BuildLog().clear(); }

void AppendBuildLog(const std::string& value) {
    BuildLog() += value;
    BuildLog() += "\r\n";
}

const std::string& GetBuildLog() { return BuildLog(); }

}  // namespace sv
