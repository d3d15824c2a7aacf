/*
 * Holds the one shared set of services, created on first use.
 */
#include "sessioncore/EngineServices.h"

namespace sv {

EngineServices& gEngineServices() {
    static EngineServices services;
    return services;
}

}  // namespace sv
