// The shared objects of the imaging and recognition component, made once at start-up: the
// server, the shared image object with the repair, tools and colour objects working on it, and
// the shared readers that enhancement scripts use by name. Each stays null when making it fails.
//
// Threads: made and used on the user-interface thread.
#pragma once

#include <memory>

namespace sv::vx {
class VexilonServer;
class ImageObject;
class Repair;
class Tools;
class AdvColor;
class BarcodeReaderObject;
}  // namespace sv::vx

namespace sv {

struct SdkObjects {
    std::shared_ptr<vx::VexilonServer> server;             // gVxServer
    std::shared_ptr<vx::ImageObject> image;                // gVxImage
    std::shared_ptr<vx::Repair> repair;                    // gVxRepair
    std::shared_ptr<vx::Tools> tools;                      // gVxTools
    std::shared_ptr<vx::AdvColor> color;                   // gVxColor
    std::shared_ptr<vx::BarcodeReaderObject> reader1D;     // gVxReader1D
    std::shared_ptr<vx::BarcodeReaderObject> dataMatrix;   // gVxDataMatrix
    std::shared_ptr<vx::BarcodeReaderObject> pdf417;       // gVxPdf417
    std::shared_ptr<vx::BarcodeReaderObject> qr;           // gVxQr
};

// Makes the shared objects in order: server, image (PDF options 0, 2, 300 and no minimum page
// size), repair, tools, colour, then the 1-D, DataMatrix, PDF417 and QR readers, each given the
// image. A failure leaves that object null, silently, and the next one is made.
void InitSdkObjects(SdkObjects& objects);

}  // namespace sv
