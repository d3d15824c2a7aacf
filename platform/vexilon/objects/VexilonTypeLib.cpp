/*
 * Builds the component's single type library on first use and fills it with the enumerations that
 * scripts refer to by name. The member values come from the same C++ constants the component uses,
 * so a name and its number are tied together here. Classes such as Tools and VexilonServer pass
 * the library to their DispatchClass when their own type information is built.
 */
#include "platform/vexilon/objects/VexilonTypeLib.h"

#include "platform/vexilon/barcodes/SymbologyTypes.h"

#include <memory>

namespace sv::vx {

using automation::EnumMember;

namespace {

// A symbology has a script name only if it is listed here, so a new sym constant needs its own
// entry.
std::vector<EnumMember> BarcodeTypeMembers() {
    return {{"vxbNone", sym::kNone},
            {"vxbI25", sym::kI25},
            {"vxbCode39", sym::kCode39},
            {"vxbCode128", sym::kCode128},
            {"vxbCodabar", sym::kCodabar},
            {"vxbUpcA", sym::kUpcA},
            {"vxbEan8", sym::kEan8},
            {"vxbCode93", sym::kCode93},
            {"vxbUpcE", sym::kUpcE},
            {"vxbEan13", sym::kEan13},
            {"vxbPlanet", sym::kPlanet},
            {"vxbIntelligentMail", sym::kIntelligentMail},
            {"vxbRoyalMail", sym::kRoyalMail},
            {"vxbAustraliaPost", sym::kAustraliaPost},
            {"vxbAirline25", sym::kAirline25},
            {"vxbUcc128", sym::kUcc128},
            {"vxbPatch", sym::kPatch},
            {"vxbCode32", sym::kCode32},
            {"vxbPostnet", sym::kPostnet},
            {"vxbFourState", sym::kFourState},
            {"vxbPdf417", sym::kPdf417},
            {"vxbDataMatrix", sym::kDataMatrix},
            {"vxbQR", sym::kQr}};
}

}  // namespace

automation::TypeLibPtr VexilonTypeLib() {
    // The enumerations are added inside the initializer, so no caller receives the library before
    // they are in place; later calls return the same pointer.
    static const automation::TypeLibPtr lib = [] {
        auto l = std::make_shared<automation::TypeLibInfo>("Vexilon");
        l->AddEnum(kBarcodeTypeEnum, BarcodeTypeMembers());
        l->AddEnum(kRotationEnum, {{"vxbRot0", rot::k0}, {"vxbRot90", rot::k90}, {"vxbRot180", rot::k180},
                                   {"vxbRot270", rot::k270}});
        l->AddEnum(kEncodingEnum, {{"ebeNone", enc::kNone}, {"ebeText", enc::kText}, {"ebeBinary", enc::kBinary}});
        l->AddEnum(kDirectionEnum, {{"vxdHorizontal", dir::kHorizontal}, {"vxdVertical", dir::kVertical},
                                    {"vxdHorizontalOrVertical", dir::kBoth}, {"vxdAnyAngle", dir::kAnyAngle}});
        return l;
    }();
    return lib;
}

}  // namespace sv::vx
