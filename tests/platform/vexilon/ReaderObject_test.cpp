// The reader and result objects as scripts use them: settings by name, FirstBarcode and
// NextBarcode, result properties and their enumeration names, a writable rectangle.
#include "platform/vexilon/objects/ReaderObject.h"

#include "platform/automation/VxTypeLib.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "tests/support/BarcodePages.h"

#include "foundation/SvError.h"

#include <gtest/gtest.h>

namespace sv::vx::test {
namespace {

using automation::CallMethod;
using automation::GetProperty;
using automation::SetProperty;
using automation::SetPropertyRef;
using automation::Variant;

// Both symbols are placed by their centres at 3 pixels a module. FIRST stands upright above
// SECOND, which is turned a quarter, so the tests can rely on the order of the results and on one
// result for each direction.
std::shared_ptr<ImageObject> PageWithCodes() {
    PageCanvas page(300);
    page.Place(ZxSymbol(ZXing::BarcodeFormat::Code128, "FIRST"), 1000, 500, 3);
    page.Place(ZxSymbol(ZXing::BarcodeFormat::Code39, "SECOND"), 1000, 1500, 3, 90);
    auto image = std::make_shared<ImageObject>();
    image->SetRaster(page.Finish(1));
    return image;
}

TEST(ReaderObject, ScriptsReadThroughNamedMembers) {
    const Variant reader(CreateReader1D());
    SetPropertyRef(reader, "Image", Variant(PageWithCodes()));
    // Type is a bit mask: one reader looks for both symbologies in the same pass, and the mask
    // must read back unchanged.
    SetProperty(reader, "Type", Variant(std::int32_t{sym::kCode128 | sym::kCode39}));
    // SECOND is turned 90 degrees, so a search along one direction alone would not give both
    // results.
    SetProperty(reader, "Directions", Variant(std::int32_t{dir::kBoth}));
    EXPECT_EQ(automation::CLng(GetProperty(reader, "Type")), sym::kCode128 | sym::kCode39);

    const Variant first = CallMethod(reader, "FirstBarcode");
    ASSERT_FALSE(first.IsNothing());
    EXPECT_EQ(automation::CStr(GetProperty(first, "Text")), "FIRST");
    EXPECT_EQ(automation::CLng(GetProperty(first, "Length")), 5);
    // The property holds a number; its enumeration name is looked up from the object, the
    // property's name and that value together.
    EXPECT_EQ(automation::GetPropertyValueNames(first, "Type", GetProperty(first, "Type")), "vxbCode128");
    EXPECT_EQ(automation::GetPropertyValueNames(first, "Rotation", GetProperty(first, "Rotation")), "vxbRot0");
    EXPECT_EQ(automation::GetPropertyValueNames(first, "Encoding", GetProperty(first, "Encoding")), "ebeText");
    EXPECT_NEAR(automation::CDbl(GetProperty(first, "ModuleSize")), 3.0, 0.5);
    const Variant data = GetProperty(first, "Data");
    ASSERT_TRUE(data.IsArray());
    // Indexes count from 0, so the 5 characters of FIRST end at index 4.
    EXPECT_EQ(data.AsArray().UBound(), 4);

    const Variant second = CallMethod(reader, "NextBarcode");
    ASSERT_FALSE(second.IsNothing());
    EXPECT_EQ(automation::CStr(GetProperty(second, "Text")), "SECOND");
    EXPECT_EQ(automation::GetPropertyValueNames(second, "Rotation", GetProperty(second, "Rotation")), "vxbRot90");
    // Asked twice, because running past the last result must keep giving Nothing instead of
    // wrapping round to the first.
    EXPECT_TRUE(CallMethod(reader, "NextBarcode").IsNothing());
    EXPECT_TRUE(CallMethod(reader, "NextBarcode").IsNothing());
    // FirstBarcode starts over.
    EXPECT_EQ(automation::CStr(GetProperty(CallMethod(reader, "FirstBarcode"), "Text")), "FIRST");
}

TEST(ReaderObject, RectangleSidesAreWrittenBackIntoTheResult) {
    const Variant reader(CreateReader1D());
    SetPropertyRef(reader, "Image", Variant(PageWithCodes()));
    SetProperty(reader, "Type", Variant(std::int32_t{sym::kCode128}));
    const Variant bc = CallMethod(reader, "FirstBarcode");
    const Variant rect = GetProperty(bc, "Rectangle");
    const int left = automation::CLng(GetProperty(rect, "left"));
    // FIRST takes 90 modules in Code 128, 270 pixels at 3 a module; centred on x = 1000, its left
    // side is near 865.
    EXPECT_GT(left, 800);
    // Half the value read, about 432, cannot be mistaken for the side the reader found.
    SetProperty(rect, "left", Variant(std::int32_t{left / 2}));
    // This write goes through a second fetch of the rectangle. The third fetch below must show
    // both changes, so a fetched rectangle cannot be a detached copy.
    SetProperty(GetProperty(bc, "Rectangle"), "bottom", Variant(std::int32_t{7}));
    const Variant again = GetProperty(bc, "Rectangle");
    EXPECT_EQ(automation::CLng(GetProperty(again, "left")), left / 2);
    EXPECT_EQ(automation::CLng(GetProperty(again, "bottom")), 7);
}

TEST(ReaderObject, EveryKindHasItsClassAndCleanErrors) {
    const std::pair<std::shared_ptr<BarcodeReaderObject>, const char*> kinds[] = {
        {CreateReader1D(), "VxReader1D"},
        {CreateDataMatrixReader(), "VxDataMatrixReader"},
        {CreatePdf417Reader(), "VxPdf417Reader"},
        {CreateQrReader(), "VxQrReader"}};
    for (const auto& [reader, name] : kinds) {
        SCOPED_TRACE(name);
        const Variant r(reader);
        EXPECT_EQ(r.TypeName(), name);
        SetProperty(r, "Encodings", Variant(std::int32_t{3}));
        // Flags are added to those already set, as a script would do it. The exact comparison
        // below also requires that a new reader starts with no other flag set.
        SetProperty(r, "DiagFlags", Variant(automation::CLng(GetProperty(r, "DiagFlags")) | 0x2040));
        EXPECT_EQ(automation::CLng(GetProperty(r, "DiagFlags")), 0x2040);
        EXPECT_THROW(CallMethod(r, "FirstBarcode"), SvError);           // no image
        SetPropertyRef(r, "Image", Variant(std::make_shared<ImageObject>()));
        EXPECT_THROW(CallMethod(r, "FirstBarcode"), SvError);           // an image without a page
        // The wrong type is refused at the assignment itself, before any reading starts.
        EXPECT_THROW(SetProperty(r, "Image", Variant("page.tif")), SvError);  // no image object
        // With no results to step through, NextBarcode gives Nothing even after FirstBarcode has
        // thrown.
        EXPECT_TRUE(CallMethod(r, "NextBarcode").IsNothing());
    }
}

}  // namespace
}  // namespace sv::vx::test
