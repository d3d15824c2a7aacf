// What an image's encoded data declares inside it, where the renderer decodes all of it whatever
// the image's dictionary says: a JBIG2 stream's page and regions (each decoded whole and put
// together), a JPEG 2000 codestream's image (decoded whole, every component), a progressive JPEG's
// image (its coefficients held whole, each scan going over them), a CCITT stream's rows at the
// width its parameters declare (however narrow the image). A baseline JPEG stream is decoded only
// as far as the image reads it, which its dictionary bounds.
#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <string>

namespace sv::vx::drawing {

struct ImageData {
    const char* coding = "";  // "JBIG2", "JPEG 2000", "JPEG", "CCITT"; empty: nothing declared inside
    double samples = 0;       // decoded in all, each component counted
    double bytes = 0;         // held at once while it is decoded
    // The largest bitmap it declares, in pixels.
    double largestWidth = 0, largestHeight = 0;
};

// The image's data read for what it declares, from its encoded bytes (behind at most one Flate
// filter), a CCITT stream's from its parameters; nothing for other codings or data that cannot
// be read.
ImageData ReadImageData(QPDFObjectHandle image);

// A CCITT stream's rows decoded at the width its parameters declare (Columns, 1728 unless given),
// each made in two lines of numbers of that width, as many as an image of width x height samples
// of `bits` reads (Rows: at most so many): what goes beyond the image's own samples, nothing where
// the rows are no wider than the image.
ImageData ReadCcittRows(double columns, double declaredRows, double width, double height, double bits);

// The same from the encoded bytes of one coding ("/JBIG2Decode", "/JPXDecode", "/DCTDecode").
ImageData ReadImageBytes(const std::string& filter, const std::string& bytes);

}  // namespace sv::vx::drawing
