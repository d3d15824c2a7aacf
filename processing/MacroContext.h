// The macro context: what the macros of a name template stand for at the moment of expansion.
// Whoever expands a template first points the context at the elements it works on (the session,
// the input file and page, the page's barcodes and results, the output document and its page)
// and sets the counters and texts; the macro engine only reads it and never resets it.
// A context is used on one thread at a time; a run context holds the session's one (gMacroContext).
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>

namespace sv {

// Node types of macro entries: 0 evaluated by name, 1 to 9 bound to a context node, 100 bound
// to the node of the group through which the entry is used as a sub-macro.
inline constexpr std::int32_t kMacroByName = 0;
inline constexpr std::int32_t kMacroNodeBarcode1 = 1;
inline constexpr std::int32_t kMacroNodeImage = 2;
inline constexpr std::int32_t kMacroNodeFile = 3;
inline constexpr std::int32_t kMacroNodeSession = 4;
inline constexpr std::int32_t kMacroNodeNone = 5;
inline constexpr std::int32_t kMacroNodeBarcode2 = 6;
inline constexpr std::int32_t kMacroNodeDocument = 7;
inline constexpr std::int32_t kMacroNodeDocPage = 8;
inline constexpr std::int32_t kMacroNodeResults = 9;
inline constexpr std::int32_t kMacroNodeOfGroup = 100;

struct MacroContext {
    pugi::xml_node gNodeSession;   // the `session` element
    pugi::xml_node gNodeFile;      // the input `file`
    pugi::xml_node gNodeImage;     // the input page (`image`)
    pugi::xml_node gNodeResults;   // the page's `Results` of the documents phase
    pugi::xml_node gNodeBarcode1;  // the primary (or current) `Barcode`
    pugi::xml_node gNodeBarcode2;  // the secondary `Barcode`
    pugi::xml_node gNodeDocument;  // the output `document`
    pugi::xml_node gNodeDocPage;   // the output document's `page`
    std::int32_t gFileIndex = 0;   // the unique-name counter of <fidx>
    std::string gReportName;       // the report being written
    std::string gDefaultExt;       // a template, expanded when <DfltExt> is used
    std::int32_t gBcValueFormat = 0;  // text format of barcode values (BarcodeValueText.h)
    std::string gBcValueReplace;      // replacement text of that conversion

    // The document the nodes point into: holding it keeps them valid. A caller whose nodes
    // belong to a document it keeps alive itself may leave it empty.
    XmlDoc document;

    // The node behind a node type (nothing for 0, 5, 100 and unknown types).
    pugi::xml_node NodeByType(std::int32_t type) const;

    // The input path: the current page's path without its page part, else the current file's
    // path, else "".
    std::string InputPath() const;
};

}  // namespace sv
