// Values of the entries computed by name (node type 0): the input path and its parts, the output
// document, the folders, the barcode value with its parameters and the unique-name counter.
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilIsValidFileName.h"
#include "processing/BarcodeNameMacros.h"
#include "processing/MacroText.h"
#include "processing/OutputFolders.h"
#include "processing/clsMacro.h"
#include "processing/clsMacros.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>

namespace sv {

namespace {

using NamedRule = std::function<std::string(clsMacros&, const std::string& param)>;

// In pugixml an empty node or a missing attribute reads as "", so rules that call this need no
// check for a current file, image or document.
std::string Attr(pugi::xml_node node, const char* name) { return node.attribute(name).value(); }

std::string WithSeparator(std::string path) { return AddTrailingSeparator(path); }

// The outermost `folder` element that encloses the file element.
pugi::xml_node OutermostFolder(pugi::xml_node file) {
    pugi::xml_node outermost;
    // Climbs to the top of the tree and overwrites the result at each match, so the last one kept
    // is the outermost. Ancestors with other names are passed over, and the node stays empty when
    // none is a folder.
    for (pugi::xml_node up = file.parent(); up; up = up.parent()) {
        if (std::string_view(up.name()) == "folder") outermost = up;
    }
    return outermost;
}

// The folder of the input path relative to the listed root folder, with a trailing "/"; "" when
// no file is current, it was listed without a folder, or lies in the root itself.
std::string InputSubFolder(const MacroCursor& ctx) {
    const pugi::xml_node root = ctx.gNodeFile ? OutermostFolder(ctx.gNodeFile) : pugi::xml_node();
    if (!root) return {};
    // Both paths end in a separator before they are compared, so the cut falls on a folder
    // boundary. Root "/in" becomes "/in/"; for "/in/a/b/x.tif" the folder is "/in/a/b/", and
    // dropping its first 4 bytes leaves "a/b/".
    const std::string rootPath = WithSeparator(Attr(root, "path"));
    const std::string folder = WithSeparator(PathFolderPart(ctx.InputPath()));
    // Only lengths are compared here; the input path is expected to begin with the root path.
    // Equal length means the file lies in the root itself, and the check also keeps substr from
    // starting past the end.
    if (folder.size() <= rootPath.size()) return {};
    return folder.substr(rootPath.size());
}

// A value put into a unique-index token: every byte but letters, digits, "-" and "_" written as
// "%" and two hex digits, so the value can neither close the token nor start another one.
std::string EscapeTokenValue(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        // Goes through unsigned char because bytes above 127 may be negative as char, which
        // isalnum does not accept and which would give a wrong index into the hex digits.
        const auto b = static_cast<unsigned char>(c);
        if (std::isalnum(b) || c == '-' || c == '_') {
            out += c;
        } else {
            out += '%';
            // The high half of the byte comes first: ":" is 0x3A and becomes "%3A", "%" itself is
            // 0x25 and becomes "%25", so an escaped byte can't be confused with a literal percent
            // sign.
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

// <BcValue:b..:s..:l..:u>: a barcode's text, cut, and wrapped for unique numbering.
std::string BarcodeValue(clsMacros& table, const std::string& param) {
    const MacroCursor& ctx = table.Context().Nodes();
    const ParamItems items = ReadParams(param);
    pugi::xml_node node;
    // A missing "b" item reads as 0, which prefers the first barcode and falls back to the second.
    // Numbers 1 and 2 ask for one barcode strictly, and other numbers give an empty value.
    switch (items.Number('b')) {
        case 0: node = ctx.gNodeBarcode1 ? ctx.gNodeBarcode1 : ctx.gNodeBarcode2; break;
        case 1: node = ctx.gNodeBarcode1; break;
        case 2: node = ctx.gNodeBarcode2; break;
        default: return {};
    }
    // Without a barcode the result is "" even when "u" is present, so no counter token is made and
    // the length check below can't raise.
    if (!node) return {};
    std::string value = GetNodeText(node);

    // Positions in the parameter count from 1 and in characters. A start of 0 or below leaves the
    // value uncut, whatever the length says.
    const std::int32_t start = items.Number('s');
    const std::int32_t length = items.Number('l');
    if (start > 0 && length > 0) {
        // Signed 64-bit arithmetic lets a start beyond the end go negative instead of wrapping
        // round to a huge number. With "ABC12", s3 and l4, 5 - 3 + 1 = 3 is less than 4 and
        // raises; l3 fits and gives "C12".
        const auto have = static_cast<std::int64_t>(Utf8Length(value));
        if (have - start + 1 < length) {
            RaiseError(err::kGeneral, kAppErrorSource, "Barcode value is too short for substring length");
        }
        value = Utf8Mid(value, static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
    } else if (start > 0 && length == 0) {
        // With no length the rest of the text is taken. A start beyond the end gives "" here,
        // whereas the branch with a length raises.
        value = Utf8Mid(value, static_cast<std::size_t>(start - 1));
    }
    // The presence of "u" is what counts, not its number. The result is then a new token instead
    // of plain text: width "4" and value "A:1" give "<fidx:i4:vA%3A1>". Cutting comes before this,
    // so the token carries the shortened value.
    if (items.Has('u')) {
        const std::string width = table.Project().output.uniqueLength;
        value = "<fidx:i" + EscapeTokenValue(width) + ":v" + EscapeTokenValue(value) + ">";
    }
    return value;
}

// <fidx:iN>: the unique-name counter with at least N digits (4 unless an "i" item says).
std::string FileIndexValue(const MacroContext& ctx, const std::string& param) {
    // File names end at 255 bytes, so a wider number can never be used.
    constexpr std::int32_t kMaxWidth = 255;
    // Stays in force when no "i" item holds a readable number. Items with other first letters,
    // such as the "v" item that BarcodeValue writes, do not affect the result here.
    std::int32_t width = 4;
    std::size_t from = 0;
    while (from <= param.size()) {
        const std::size_t colon = std::min(param.find(':', from), param.size());
        std::string item = param.substr(from, colon - from);
        if (!item.empty() && (item[0] == 'i' || item[0] == 'I')) {
            item.erase(0, 1);
            std::erase(item, ' ');
            std::int32_t n = 0;
            // An unreadable number keeps the width found so far, and a later readable "i" item
            // replaces an earlier one. Negative widths become 0, which means no padding.
            if (ReadWholeNumber(item, n)) width = std::clamp(n, 0, kMaxWidth);
        }
        from = colon + 1;
    }
    const std::int64_t index = ctx.gFileIndex;
    // The sign is set aside while padding so that the zeros go between it and the digits: index 7
    // gives "0007" and -7 gives "-0007" at width 4. A number longer than the width is never cut.
    std::string digits = std::to_string(index < 0 ? -index : index);
    if (static_cast<std::int32_t>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return index < 0 ? "-" + digits : digits;
}

// Built once, on first use, and shared by later lookups. Keys are compared exactly with LowName,
// so a new key must be lower case. The rules hold no values of their own; they read the table they
// are handed on each call.
const std::unordered_map<std::string, NamedRule>& NamedRules() {
    static const std::unordered_map<std::string, NamedRule> rules = {
        {"mydocuments", [](clsMacros&, const std::string&) { return GetMyDocumentsFolder(); }},
        {"reportname", [](clsMacros& t, const std::string&) { return t.Context().gReportName; }},
        {"outputroot", [](clsMacros& t, const std::string&) { return OutputRootFolder(t); }},
        {"dscrf", [](clsMacros&, const std::string&) { return GetScriptsFolder(); }},
        {"dfltext",
         [](clsMacros& t, const std::string&) {
             // The default extension may contain macros itself, so it is expanded through the same
             // table, inside Nested under its own name, as OutputRootFolder does for the output
             // root.
             return t.Nested("DfltExt", [&t] { return t.Expand(t.Context().gDefaultExt, false); });
         }},
        {"inppath", [](clsMacros& t, const std::string&) { return t.Context().Nodes().InputPath(); }},
        {"ipcnt", [](clsMacros& t, const std::string&) { return Attr(t.Context().Nodes().gNodeFile, "images"); }},
        {"inpfolder",
         [](clsMacros& t, const std::string&) { return WithSeparator(PathFolderPart(t.Context().Nodes().InputPath())); }},
        {"inpfile", [](clsMacros& t, const std::string&) { return PathLastPart(t.Context().Nodes().InputPath()); }},
        {"inpbasename", [](clsMacros& t, const std::string&) { return PathBasePart(t.Context().Nodes().InputPath()); }},
        {"inppage",
         [](clsMacros& t, const std::string&) {
             // With no current image the path is "", which has no page number, so the result is
             // "1".
             return std::to_string(PageOfReference(Attr(t.Context().Nodes().gNodeImage, "path")));
         }},
        {"inproot",
         [](clsMacros& t, const std::string&) {
             const pugi::xml_node file = t.Context().Nodes().gNodeFile;
             const pugi::xml_node root = file ? OutermostFolder(file) : pugi::xml_node();
             return root ? WithSeparator(Attr(root, "path")) : std::string();
         }},
        {"inpsubfolder", [](clsMacros& t, const std::string&) { return InputSubFolder(t.Context().Nodes()); }},
        {"inpext", [](clsMacros& t, const std::string&) { return std::string(".").append(PathExtPart(t.Context().Nodes().InputPath())); }},
        {"opath", [](clsMacros& t, const std::string&) { return Attr(t.Context().Nodes().gNodeDocument, "path"); }},
        {"docfolder",
         [](clsMacros& t, const std::string&) {
             const pugi::xml_node doc = t.Context().Nodes().gNodeDocument;
             // Before an output document is current, the output root stands in for its folder.
             return doc ? WithSeparator(PathFolderPart(Attr(doc, "path"))) : OutputRootFolder(t);
         }},
        {"docfile", [](clsMacros& t, const std::string&) { return PathLastPart(Attr(t.Context().Nodes().gNodeDocument, "path")); }},
        {"opcnt",
         [](clsMacros& t, const std::string&) {
             const pugi::xml_node doc = t.Context().Nodes().gNodeDocument;
             // Raises instead of reporting 0, which is what a document without image children
             // gives.
             if (!doc) RaiseError(err::kGeneral, kMacrosErrorSource, "No output document for <opcnt>");
             const auto images = doc.children("image");
             return std::to_string(std::distance(images.begin(), images.end()));
         }},
        {"opage",
         [](clsMacros& t, const std::string&) {
             return std::to_string(PageOfReference(Attr(t.Context().Nodes().gNodeDocPage, "path")));
         }},
        {"tiff", [](clsMacros&, const std::string&) { return std::string(".tif"); }},
        {"pdf", [](clsMacros&, const std::string&) { return std::string(".pdf"); }},
        {"bcvalue", BarcodeValue},
        {"fidx", [](clsMacros& t, const std::string& param) { return FileIndexValue(t.Context(), param); }},
        {"barcodenmb", [](clsMacros& t, const std::string&) { return Attr(t.Context().Nodes().gNodeBarcode1, "index"); }},
    };
    return rules;
}

// The length test keeps plain "bcvalue" out, so that name reaches the rule table and its
// parameterised form.
bool IsBarcodeFieldName(const std::string& lowName) { return lowName.size() > 7 && lowName.starts_with("bcvalue"); }

}  // namespace

// Resolves the name in two stages: names that extend "bcvalue" go to ExpandBarcodeName with a
// barcode number and field, others are looked up in the rule table. A name with no rule falls back
// to the stored value.
std::string clsMacro::NamedValue(clsMacros& table, const std::string& param) const {
    if (IsBarcodeFieldName(LowName)) {
        // The character after the seven-letter prefix is the barcode number, the next one is
        // passed over, and the field starts at offset 9: "BcValue1.Type" gives "1" and "Type". The
        // field keeps the case of Name. A name of nine characters or fewer has an empty field.
        const std::string number = Name.substr(7, 1);
        const std::string field = Name.size() > 9 ? Name.substr(9) : std::string();
        const MacroCursor& ctx = table.Context().Nodes();
        // A number other than 1 or 2, or a barcode that isn't there, still goes to
        // ExpandBarcodeName, with an empty text.
        const pugi::xml_node node = number == "1" ? ctx.gNodeBarcode1 : number == "2" ? ctx.gNodeBarcode2 : pugi::xml_node();
        return ExpandBarcodeName(number, field, node ? GetNodeText(node) : std::string(), table.Project().reading);
    }
    const auto& rules = NamedRules();
    const auto rule = rules.find(LowName);
    return rule == rules.end() ? StoredValue() : rule->second(table, param);
}

}  // namespace sv
