#include "listing/CHourGlass.h"

#include <utility>

namespace sv {

namespace {
HourGlassHandler& Handler() {
    static HourGlassHandler handler;
    return handler;
}
}  // namespace

HourGlassHandler SetHourGlassHandler(HourGlassHandler handler) { return std::exchange(Handler(), std::move(handler)); }

CHourGlass::CHourGlass() {
    if (Handler()) Handler()(true);
}

CHourGlass::~CHourGlass() {
    if (Handler()) Handler()(false);
}

}  // namespace sv
