#include "panels/ProjectDocument.h"

#include "foundation/ScrambleKeys.h"
#include "foundation/UtilRadix64.h"
#include "foundation/XmlEncoding.h"

namespace sv {

XmlDoc NewProjectDocument() {
    return NewXmlDocument(kProjectRootElement, kXmlEncoding);
}

std::string EncodeProjectText(const XmlDoc& doc) {
    // The scrambler turns ASCII into bytes of 128 and above only; other bytes could turn into CR
    // or LF and break the lines the scrambler restarts its key on.
    return ScrambleLines(xml::EncodeXmlBytes(XmlText(doc), 0x7F), ProjectScrambleKey());
}

}  // namespace sv
