#include "processing/ProcessingMode.h"

namespace sv {

std::int32_t GetProcessingMode(const clsXmlSettings& settings) {
    std::int32_t profile = settings.GetInteger("Main\\Profile", 0);
    if (profile == 105) profile = settings.GetInteger("Doc\\Profile", 0);
    return profile >= 100 && profile <= 104 ? profile - 99 : kModeNone;
}

}  // namespace sv
