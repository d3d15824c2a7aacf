// Settings that shape the files the writers make: compression of new TIFF pages,
// JPEG quality, and the document information of new PDF files. One plain struct,
// filled from an image object's named parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace sv::vx {

// Called by a writer's commit once the new content is complete and of its final length, right
// before the one step that makes it the destination's content (the rename over it, or the link
// of pages appended in place), with the file that is the destination after that step (the
// temporary file, or the destination itself).
using BeforeLastStep = std::function<void(const std::string& finalFile)>;

struct WriteOptions {
    // libtiff COMPRESSION_* codes for new TIFF pages (pages copied from a TIFF
    // keep their own compression).
    std::uint16_t tiffCompressionBw = 4;     // CCITT G4
    std::uint16_t tiffCompressionColor = 5;  // LZW
    int jpegQuality = 80;                    // 1..100, for JPEG pages we encode

    // Document information written into PDF files; empty texts are left out.
    std::string pdfCreator;
    std::string pdfTitle;
    std::string pdfAuthor;
    std::string pdfSubject;
    std::string pdfKeywords;
};

}  // namespace sv::vx
