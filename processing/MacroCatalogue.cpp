/*
 * Holds the macro vocabulary as constant tables and loads it into a macro table in a fixed order.
 * Commands and top-level rows become plain entries, group rows become entries with a list of their
 * own, and each sub-macro row then goes into the lists of the groups it names. Those groups are
 * looked up by name, so their rows have to be in the table first. A row with a node type also
 * hands over its XPath and modifier; one without is left to evaluation by name.
 */
#include "processing/MacroCatalogue.h"

#include "processing/MacroContext.h"
#include "processing/clsMacros.h"

#include <array>

namespace sv {

namespace {

// A command is added with an empty header and no node type. The four pattern commands end their
// pop-up text with a colon and a space because CommandPopUp appends the symbol directly.
struct Command {
    const char* name;
    const char* popUp;
};

// Pop-up commands of the macro text boxes; no value of their own.
constexpr Command kCommands[] = {
    {"$SF", "Select File"},
    {"$SP", "Select File and Page"},
    {"$IF", "Input Panel Source"},
    {"$SD", "Select Folder"},
    {"$SM", "Select Files\\Folders"},
    {"$SEP", "-"},
    {"$DD", "Default Folder"},
    {"$DF", "Default File"},
    {"$DE", "Default Extension"},
    {"$CL", "Clear"},
    {"$CPY", "Copy"},
    {"$PST", "Paste"},
    {"$AA", "Any character, number or symbol: "},
    {"$AN", "Any number: "},
    {"$AAS", "Characters to the end of barcode: "},
    {"$ANS", "Numbers to the end of barcode: "},
    {"$RBCV", "Barcode Value File"},
    {"$RDOC", "Output Pages Report"},
    {"$RIMP", "Input Pages Report"},
    {"$RLOG", "Session Logs"},
    {"$RSES", "Session Report"},
    {"$PREP", "Preset Reports"},
    {"$SUPT", "Support Files"},
};

// The header stands before the pop-up text here, while clsMacros::Add takes them the other way
// round; AddRow does the swap. A row may stop after its pop-up text, as `pass` does, and is then
// evaluated by name. XPath and modifier take effect only with another type than kMacroByName.
struct Row {
    const char* name;  // a leading "*" marks a row that replaces the whole text of a box
    const char* header;
    const char* popUp;
    std::int32_t type = kMacroByName;
    const char* xpath = "";
    const char* modif = "";
};

// Top-level value macros after "MyDocuments" (which is added before the commands).
const Row kTopLevel[] = {
    {"*dscrf", "", "Default scripts folder"},
    {"*DfltExt", "", "Default extension"},
    {"*OutputRoot", "", "Output root"},
    {"*TIFF", "TIF", "TIFF Output File"},
    {"*PDF", "PDF", "PDF Output File"},
    {"SessionID", "SessionId", "Session Id", kMacroNodeSession, "@sessionId"},
    {"BcValue", "Value", "Barcode value"},
    {"BcValue1", "ValuePrm", "Primary Barcode value"},
    {"BcValue2", "ValueSec", "Secondary Barcode value"},
    {"BarcodeNmb", "BcNumber", "Barcode number"},
    {"*InpPath", "Path", "Input full path"},
    {"*InpFolder", "Folder", "Input folder"},
    {"*InpRoot", "RootFolder", "Input root folder"},
    {"InpSubFolder", "SubFolder", "Input sub-folders of root folder"},
    {"InpFile", "File", "Input file name"},
    {"InpBaseName", "Base", "Input base name"},
    {"*InpExt", "Ext", "Input extension"},
    {"InpPage", "Page", "Input page number"},
    {"ipcnt", "Pages", "Input page count"},
    {"ReportName", "RepName", "Report name"},
    {"opath", "DocPath", "Document full path"},
    {"*DocFolder", "DocFolder", "Document folder"},
    {"DocFile", "DocFile", "Document file name"},
    {"opage", "DocPage", "Document page number"},
    {"opcnt", "DocPages", "Document page count"},
    {"fidx", "FolderUnique", "Unique file name in folder"},
};

// Groups: each bound to its node, with its own text as value.
const Row kGroups[] = {
    {"ses", "Ses", "Session", kMacroNodeSession},
    {"bcp", "Bcp", "Barcode", kMacroNodeBarcode1},
    {"fil", "Fil", "Input File", kMacroNodeFile},
    {"inp", "Inp", "Input Page", kMacroNodeImage},
    {"dip", "Dip", "Input Page", kMacroNodeImage},
    {"dpg", "Dpg", "Document Page", kMacroNodeDocPage},
};

// Slots left out of the initialiser are null: {"fil", "dip"} leaves one null, {"ses", "fil",
// "inp"} fills the array. At least one group is required, because the first slot is used without a
// test.
struct SubRow {
    Row row;
    std::array<const char*, 3> groups;  // the first is the parent given to Add; unused slots null
};

// An XPath starts from the bound node, not from the group: `time` binds to the barcode and reads
// `../@TimeMS`, an attribute of the element around it. `path` reads the input file's path under
// both `fil` and `dip`, as its type is fixed. `bccnt` and `exccnt` use kMacroNodeOfGroup instead,
// so one entry counts within the session, the file or the page, depending on the group it is used
// through.
const SubRow kSubMacros[] = {
    {{"path", "Path", "full path", kMacroNodeFile, "@path", "path"}, {"fil", "dip"}},
    {{"page", "Page", "page number", kMacroNodeImage, "@path", "page"}, {"inp", "dip"}},
    {{"ptime", "TimeMS", "time in mSec", kMacroNodeImage, "@TimeMS"}, {"inp"}},
    {{"file", "File", "file name", kMacroNodeFile, "@path", "file"}, {"fil", "dip"}},
    {{"fld", "Folder", "folder", kMacroNodeFile, "@path", "fld"}, {"fil", "dip"}},
    {{"base", "Base", "base name", kMacroNodeFile, "@path", "base"}, {"fil"}},
    {{"ext", "Ext", "extension", kMacroNodeFile, "@path", "ext"}, {"fil"}},
    {{"modtime", "Modif", "modified time", kMacroNodeFile, "@path", "modif"}, {"fil", "dip"}},
    {{"val", "Value", "value", kMacroNodeBarcode1, "", "val"}, {"bcp"}},
    {{"len", "Length", "length", kMacroNodeBarcode1, "@length"}, {"bcp"}},
    {{"type", "Type", "type", kMacroNodeBarcode1, "@type"}, {"bcp"}},
    {{"rot", "Rotation", "rotation", kMacroNodeBarcode1, "@rotation"}, {"bcp"}},
    {{"l", "Left", "left coordinate", kMacroNodeBarcode1, "@l"}, {"bcp"}},
    {{"r", "Right", "right coordinate", kMacroNodeBarcode1, "@r"}, {"bcp"}},
    {{"b", "Bottom", "bottom coordinate", kMacroNodeBarcode1, "@b"}, {"bcp"}},
    {{"t", "Top", "top coordinate", kMacroNodeBarcode1, "@t"}, {"bcp"}},
    {{"mod", "ModSize", "module size", kMacroNodeBarcode1, "@modPix"}, {"bcp"}},
    {{"enc", "Encoding", "encoding", kMacroNodeBarcode1, "@enc"}, {"bcp"}},
    {{"scr", "Script", "script", kMacroNodeBarcode1, "@script"}, {"bcp"}},
    {{"fmt", "Format", "value format", kMacroNodeBarcode1, "@format", "fmt"}, {"bcp"}},
    {{"nmb", "Number", "number on page", kMacroNodeBarcode1, "@index"}, {"bcp"}},
    {{"time", "TimeMS", "time in mSec", kMacroNodeBarcode1, "../@TimeMS"}, {"bcp"}},
    {{"id", "Id", "identifier", kMacroNodeBarcode1, "@id"}, {"bcp"}},
    {{"dpath", "Path", "full path", kMacroNodeDocPage, "@path", "path"}, {"dpg"}},
    {{"dpage", "Page", "page number", kMacroNodeDocPage, "@path", "page"}, {"dpg"}},
    {{"dfile", "File", "file name", kMacroNodeDocPage, "@path", "file"}, {"dpg"}},
    {{"dmodtime", "Modif", "modified time", kMacroNodeDocPage, "../@path", "modif"}, {"dpg"}},
    {{"dpages", "Pages", "page count", kMacroNodeDocument, "@images"}, {"dpg"}},
    {{"pbval", "Bc1Val", "primary barcode value", kMacroNodeResults, "@bc1val"}, {"dip"}},
    {{"pbtype", "Bc1Type", "primary barcode type", kMacroNodeResults, "@bc1type"}, {"dip"}},
    {{"pblen", "Bc1Lng", "primary barcode length", kMacroNodeResults, "@bc1val", "strlen"}, {"dip"}},
    {{"sbval", "Bc2Val", "secondary barcode value", kMacroNodeResults, "@bc2val"}, {"dip"}},
    {{"sbtype", "Bc2Type", "secondary barcode type", kMacroNodeResults, "@bc2type"}, {"dip"}},
    {{"sblen", "Bc2Lng", "secondary barcode length", kMacroNodeResults, "@bc2val", "strlen"}, {"dip"}},
    {{"blank", "Blank", "is blank page", kMacroNodeImage, "@isBlank"}, {"dip"}},
    {{"fid", "FldId", "is folder id", kMacroNodeResults, "@isFolderId"}, {"dpg"}},
    {{"did", "DocId", "is document id", kMacroNodeResults, "@isDocId"}, {"dpg"}},
    {{"dex", "Exception", "exception", kMacroNodeImage, ".//Exception"}, {"dip"}},
    {{"sesid", "SessionId", "id", kMacroNodeSession, "@sessionId"}, {"ses"}},
    {{"pass", "Pass", "pass"}, {"ses"}},
    {{"*ProjPath", "ProjPath", "Project full path", kMacroNodeSession, "@project"}, {"ses"}},
    {{"*ProjFolder", "ProjFolder", "Project file folder", kMacroNodeSession, "@project", "fld"}, {"ses"}},
    {{"ProjName", "ProjName", "Project file name", kMacroNodeSession, "@project", "base"}, {"ses"}},
    {{"filecnt", "Files", "file count", kMacroNodeSession, ".//file", "count"}, {"ses"}},
    {{"pagecnt", "Pages", "page count", kMacroNodeSession, ".//image", "count"}, {"ses", "fil"}},
    {{"doccnt", "Docs", "document count", kMacroNodeSession, ".//document", "count"}, {"ses"}},
    {{"bccnt", "Barcodes", "barcode count", kMacroNodeOfGroup, ".//Barcode", "count"}, {"ses", "fil", "inp"}},
    {{"exccnt", "Exceptions", "exception count", kMacroNodeOfGroup, ".//Exception", "count"}, {"ses", "fil", "inp"}},
    {{"sstatus", "SesionStatus", "status"}, {"ses", "fil", "inp"}},
};

// A null parent puts the entry at the top level, otherwise it goes into the given list. The entry
// is returned so that BuildMacroTable can share it with further groups.
std::shared_ptr<clsMacro> AddRow(clsMacros& table, const Row& row, MacroList* parent) {
    auto entry = table.Add(row.name, row.popUp, row.header, "", parent);
    if (row.type != kMacroByName) entry->InitNodeType(row.type, row.xpath, row.modif);
    return entry;
}

// The pop-up text of a pattern command ends with its symbol.
std::string CommandPopUp(const Command& command) {
    // A std::string makes the comparisons below compare text; `==` on two `const char*` would
    // compare addresses. `$AN` becomes "Any number: ñ".
    const std::string name = command.name;
    if (name == "$AA") return command.popUp + AnyCharChar();
    if (name == "$AN") return command.popUp + AnyNumberChar();
    if (name == "$AAS") return command.popUp + CharsToEndChar();
    if (name == "$ANS") return command.popUp + NumbersToEndChar();
    return command.popUp;
}

}  // namespace

// The symbols form pairs of one letter in two cases: ñ is one digit, Ñ digits to the end. Changing
// the case of a pattern therefore changes its meaning. In UTF-8 each takes two bytes, so handle
// them as strings, not as single chars.
std::string AnyNumberChar() { return "\u00F1"; }
std::string AnyCharChar() { return "\u00E3"; }
std::string NumbersToEndChar() { return "\u00D1"; }
std::string CharsToEndChar() { return "\u00C3"; }

void BuildMacroTable(clsMacros& table) {
    // Starting from an empty table keeps a second build from adding the entries twice.
    table.Clear();
    table.Add("MyDocuments", "My Documents folder", "", "");
    for (const Command& command : kCommands) table.Add(command.name, CommandPopUp(command), "", "");
    for (const Row& row : kTopLevel) AddRow(table, row, nullptr);
    for (const Row& row : kGroups) AddRow(table, row, nullptr);
    for (const SubRow& sub : kSubMacros) {
        // Each name in `groups` needs its row in kGroups, added just above, since the lookup
        // result is used at once.
        const auto entry = AddRow(table, sub.row, &table.Find(sub.groups[0])->macros);
        // Further groups get the same shared entry, not a copy, so a change made through one group
        // shows in the others. For `path` the loop adds `dip` and ends at the null slot; for
        // `bccnt` it adds `fil` and `inp` and ends at the array's size.
        for (std::size_t g = 1; g < sub.groups.size() && sub.groups[g]; ++g) {
            table.Find(sub.groups[g])->macros.push_back(entry);
        }
    }
}

}  // namespace sv
