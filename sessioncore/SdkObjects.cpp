/*
 * Fills an SdkObjects by running each creation or set-up step inside Guarded, so an exception ends
 * only that step. The server comes first because it creates all the others, then the image,
 * because the later objects share the one pointer to it.
 */
#include "sessioncore/SdkObjects.h"

#include "platform/vexilon/objects/AdvColor.h"
#include "platform/vexilon/objects/ImageObject.h"
#include "platform/vexilon/objects/ReaderObject.h"
#include "platform/vexilon/objects/Repair.h"
#include "platform/vexilon/objects/Tools.h"
#include "platform/vexilon/objects/VexilonServer.h"

namespace sv {

namespace {

// Runs one step of the making; a failure leaves its object null and the next step runs.
template <class Step>
void Guarded(Step step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

void InitSdkObjects(SdkObjects& o) {
    o = SdkObjects{};
    Guarded([&] { o.server = std::make_shared<vx::VexilonServer>(); });
    // The later steps all call through the server, so without it the other members stay null from
    // the reset above.
    if (!o.server) return;
    const vx::VexilonServer& server = *o.server;
    Guarded([&] { o.image = server.CreateImage(); });
    // Apart from the creation, so that when setting the options throws, the image is kept and
    // still handed on.
    Guarded([&] {
        if (o.image) o.image->PdfOptions(0, 2, 300, vx::kPdfNoLimit, vx::kPdfNoLimit);
    });
    Guarded([&] {
        o.repair = server.CreateRepair();
        if (o.repair) o.repair->Image = o.image;
    });
    Guarded([&] {
        o.tools = server.CreateTools();
        if (o.tools) o.tools->Image = o.image;
    });
    Guarded([&] {
        o.color = server.CreateAdvColor();
        if (o.color) o.color->Image = o.image;
    });
    // Takes a callable, not a finished reader, so that the creation itself runs inside Guarded and
    // a throw there leaves the slot null.
    auto reader = [&](std::shared_ptr<vx::BarcodeReaderObject>& slot, auto make) {
        Guarded([&] {
            slot = make();
            if (slot) slot->image = o.image;
        });
    };
    reader(o.reader1D, [&] { return server.CreateReader1D(); });
    reader(o.dataMatrix, [&] { return server.CreateDataMatrixReader(); });
    reader(o.pdf417, [&] { return server.CreatePdf417Reader(); });
    reader(o.qr, [&] { return server.CreateQrReader(); });
}

}  // namespace sv
