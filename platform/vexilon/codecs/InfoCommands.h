// The image object's information commands: "TiffInfoXml[" describes a file or one
// page of it, "HashInfoXml[" gives a file's size and MD5. They answer XML text, or
// the empty text when the file cannot be read.
//
// TiffInfoXml[<path>]        -> <TiffInfo index="0"><format>TIFF</format><pages>3</pages>
//                               <fileSize>1234</fileSize></TiffInfo>
// TiffInfoXml[<path>?<page>] -> the same plus <image number="2"> with Width, Height,
//                               BitsPerPixel, XResolution, YResolution and, by format,
//                               Compression, Photometric, BitsPerSample, SamplesPerPixel
//                               (TIFF) or Source "Image"/"Rendered" (PDF); index is page - 1.
//                               BitsPerPixel is the page's depth as the file stores it (a
//                               4-bit palette page 4, a CMYK page 32), not the depth it
//                               decodes to (the image object's BitsPerPixel).
// HashInfoXml[<path>]        -> <HashInfo><size>1234</size><md5>hex</md5></HashInfo>
#pragma once

#include "platform/vexilon/codecs/PdfOptions.h"
#include "platform/vexilon/codecs/ImageDocument.h"

#include <string>

namespace sv::vx {

// The file is read through `last` (kept open for the next command on that file).
std::string TiffInfoXml(const std::string& argument, const PdfOptions& pdfOptions, LastImageDocument& last);
std::string HashInfoXml(const std::string& path);

}  // namespace sv::vx
