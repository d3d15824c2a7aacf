// The macro context: what the macros of a name template stand for at the moment of expansion.
// The elements a template's macros read (the session, the input file and page, the page's
// barcodes and results, the output document and its page) are a cursor that the walk of a results
// document owns (a session's run, the documents phase, a report, post-processing): it points the
// context at its cursor for as long as it runs (MacroCursorScope), so between walks the context
// holds no element of any document. The context itself keeps the counters and texts.
// The macro engine only reads the context and never resets it.
// A context and its cursors are used on one thread at a time; a run context holds the session's
// context (gMacroContext).
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <memory>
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

// Where a walk stands in a results document.
struct MacroCursor {
    pugi::xml_node gNodeSession;   // the `session` element
    pugi::xml_node gNodeFile;      // the input `file`
    pugi::xml_node gNodeImage;     // the input page (`image`)
    pugi::xml_node gNodeResults;   // the page's `Results` of the documents phase
    pugi::xml_node gNodeBarcode1;  // the primary (or current) `Barcode`
    pugi::xml_node gNodeBarcode2;  // the secondary `Barcode`
    pugi::xml_node gNodeDocument;  // the output `document`
    pugi::xml_node gNodeDocPage;   // the output document's `page`

    // The document the nodes point into: holding it keeps them valid. A walk whose document is
    // kept alive by its caller may leave it empty.
    XmlDoc document;

    // A cursor at the `session` element of the document (none when it has none).
    static MacroCursor AtSession(const XmlDoc& results);

    // The node behind a node type (nothing for 0, 5, 100 and unknown types).
    pugi::xml_node NodeByType(std::int32_t type) const;

    // The input path: the current page's path without its page part, else the current file's
    // path, else "".
    std::string InputPath() const;
};

struct MacroContext {
    std::int32_t gFileIndex = 0;   // the unique-name counter of <fidx>
    std::string gReportName;       // the report being written
    std::string gDefaultExt;       // a template, expanded when <DfltExt> is used
    std::int32_t gBcValueFormat = 0;  // text format of barcode values (BarcodeValueText.h)
    std::string gBcValueReplace;      // replacement text of that conversion

    // The cursor of the walk under way; an empty one (no element) when none runs.
    const MacroCursor& Nodes() const;
    // The cursor of the walk under way, to move it; raises (source "Macros") when none runs.
    MacroCursor& Walk();
    // True when a walk of exactly this document runs.
    bool Walks(const XmlDoc& results) const { return cursor_ != nullptr && results && cursor_->document == results; }

private:
    friend class MacroCursorScope;
    MacroCursor* cursor_ = nullptr;
};

// Points a context at a cursor until the scope ends, then back at the cursor before (scopes nest).
class MacroCursorScope {
public:
    MacroCursorScope(MacroContext& context, MacroCursor& cursor) : context_(context), previous_(context.cursor_) {
        context.cursor_ = &cursor;
    }
    ~MacroCursorScope() { context_.cursor_ = previous_; }
    MacroCursorScope(const MacroCursorScope&) = delete;
    MacroCursorScope& operator=(const MacroCursorScope&) = delete;

private:
    MacroContext& context_;
    MacroCursor* previous_;
};

// A walk of a results document: it goes on with the context's cursor when that already walks the
// document (a phase of the session's run), else with a cursor of its own at the document's
// session, pointed at while the walk lives.
class MacroWalk {
public:
    MacroWalk(MacroContext& context, const XmlDoc& results);
    MacroCursor& Cursor() { return context_.Walk(); }

private:
    MacroContext& context_;
    MacroCursor own_;
    std::unique_ptr<MacroCursorScope> scope_;
};

}  // namespace sv
