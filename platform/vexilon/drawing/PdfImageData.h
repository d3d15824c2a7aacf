// What an image's encoded data declares inside it, where the renderer decodes all of it whatever
// the image's dictionary says: a JBIG2 stream's page and regions (each decoded whole and put
// together), a JPEG 2000 codestream's image (decoded whole, every component), a progressive JPEG's
// image (its coefficients held whole, each scan going over them). A CCITT or baseline JPEG stream
// is decoded only as far as the image reads it, which its dictionary bounds.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace sv::vx::drawing {

struct ImageData {
    const char* coding = "";  // "JBIG2", "JPEG 2000", "JPEG"; empty: nothing declared inside
    double samples = 0;       // decoded in all, each component counted
    double bytes = 0;         // held at once while it is decoded
    // The largest bitmap it declares, in pixels.
    double largestWidth = 0, largestHeight = 0;
};

// The image's data read for what it declares, from its encoded bytes (behind at most one Flate
// filter); nothing for other codings or data that cannot be read.
ImageData ReadImageData(QPDFObjectHandle image);

// The same from the encoded bytes of one coding ("/JBIG2Decode", "/JPXDecode", "/DCTDecode").
ImageData ReadImageBytes(const std::string& filter, const std::string& bytes);

}  // namespace sv::vx::drawing
