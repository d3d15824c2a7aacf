/*
 * Checks that one InitSdkObjects call fills an SdkObjects whose repair, tools, color and barcode
 * reader objects all point at the same image, that this image carries the expected PDF options,
 * and that a second call on the same struct replaces the image.
 */
#include "sessioncore/SdkObjects.h"

#include "platform/vexilon/objects/AdvColor.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "platform/vexilon/objects/Repair.h"
#include "platform/vexilon/objects/Tools.h"
#include "platform/vexilon/objects/VexilonServer.h"

#include <gtest/gtest.h>

namespace sv {
namespace {

TEST(SdkObjectsTest, SharedObjectsAllWorkOnTheSharedImage) {
    SdkObjects o;
    InitSdkObjects(o);
    // ASSERT ends the test on a null pointer, before the lines below dereference it.
    ASSERT_TRUE(o.server);
    ASSERT_TRUE(o.image);
    EXPECT_EQ(o.image->pdfOptions().readMode, 2);
    EXPECT_EQ(o.image->pdfOptions().dpi, 300);
    EXPECT_EQ(o.image->pdfOptions().minImageWidth, vx::kPdfNoLimit);
    EXPECT_EQ(o.image->pdfOptions().minImageHeight, vx::kPdfNoLimit);
    ASSERT_TRUE(o.repair && o.tools && o.color);
    EXPECT_EQ(o.repair->Image, o.image);
    EXPECT_EQ(o.tools->Image, o.image);
    EXPECT_EQ(o.color->Image, o.image);
    for (const auto& reader : {o.reader1D, o.dataMatrix, o.pdf417, o.qr}) {
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->image, o.image);
    }
    EXPECT_EQ(o.reader1D->settings.kind, vx::BarcodeReaderKind::OneD);
    EXPECT_EQ(o.qr->settings.kind, vx::BarcodeReaderKind::Qr);

    // Kept before the second call, which refills the same struct.
    const auto first = o.image;
    InitSdkObjects(o);  // made anew, never shared with the last set
    EXPECT_NE(o.image, first);
}

}  // namespace
}  // namespace sv
