/*
 * Loads the project settings afresh on each call and returns the mode they yield.
 */
#include "processing/ProcessingMode.h"

namespace sv {

std::int32_t GetProcessingMode(const clsXmlSettings& settings) {
    return ProfileSettings::Load(settings).ProcessingMode();
}

}  // namespace sv
