/*
 * Makes barcode values usable in file and folder names by writing a name text into the XML element
 * itself for the length of one macro expansion. BuildDocumentPath leads: BarcodeValueToNameText
 * decodes, filters and checks each value and changes its element, NameTextGuard keeps the former
 * text, and the macro cursor points the table at the element. The guard's destructor puts the
 * texts back on every way out. A refused value changes no element and ends the build before the
 * template is expanded.
 */
#include "processing/BarcodeNameText.h"

#include "foundation/UtilRadix64.h"
#include "processing/BarcodeValueText.h"
#include "processing/ProcessingHelpers.h"
#include "processing/clsMacros.h"

#include <algorithm>
#include <set>

namespace sv {

namespace {

// Every forbidden character replaced; a ":" only from the third character on.
std::string ReplaceForbidden(const std::string& text, const std::string& replacement) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The position counts bytes of the input, so earlier replacements do not shift it: "ab:c"
        // with "_" gives "ab_c", while the colon of "C:" stays.
        const bool forbidden = kForbiddenNameChars.find(c) != std::string_view::npos && (c != ':' || i >= 2);
        if (forbidden) {
            out += replacement;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string ShowControlChars(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass for
        // control codes without this cast. A line feed, code 10, splits into 0 and 10 and gives
        // "<0a>".
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += '<';
            out += kHex[code >> 4];
            out += kHex[code & 15];
            out += '>';
        } else {
            out += c;
        }
    }
    return out;
}

bool LeavesTemplateFolder(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    // Needs its own test, since the next line accepts any text without a separator.
    if (text == "..") return true;
    if (text.find('/') == std::string::npos) return false;
    if (text.front() == '/') return true;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = text.find('/', from);
        const std::string part = text.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // A separator at the end leaves an empty last part, so "A/" is refused as "A//B" is.
        if (part.empty() || part == "..") return true;
        if (slash == std::string::npos) return false;
        from = slash + 1;
    }
}

namespace {

NameText Refused(std::string message) {
    NameText refused;
    refused.message = std::move(message);
    return refused;
}

// Restores the prepared elements when it goes out of scope.
class NameTextGuard {
public:
    // Add returns references into the vector, and BuildDocumentPath still holds the first one when
    // it adds the second. Without the reserved room, growth could leave it dangling; more than two
    // elements need a larger reserve.
    NameTextGuard() { prepared_.reserve(2); }
    NameTextGuard(const NameTextGuard&) = delete;
    NameTextGuard& operator=(const NameTextGuard&) = delete;
    ~NameTextGuard() {
        for (const NameText& prepared : prepared_) RestoreNameText(prepared);
    }
    const NameText& Add(NameText prepared) { return prepared_.emplace_back(std::move(prepared)); }

private:
    std::vector<NameText> prepared_;
};

}  // namespace

std::vector<pugi::xml_node> FindBarcodesById(pugi::xml_node page, const std::string& role) {
    std::vector<pugi::xml_node> barcodes;
    std::set<std::string> texts;
    for (const pugi::xpath_node& found : SelectNodes(page, ".//Barcode")) {
        const pugi::xml_node barcode = found.node();
        if (role != barcode.attribute("id").value()) continue;
        // Reached after the role test, so a text seen under another role does not hide this
        // barcode.
        if (texts.insert(GetNodeText(barcode)).second) barcodes.push_back(barcode);
    }
    return barcodes;
}

std::string ReplaceEachChar(std::string_view text, std::string_view charSet, std::string_view replacement) {
    std::string out(text);
    // Each pass works on the result of the one before, so inserted text can be replaced again: "a"
    // with the set "ab" and the replacement "xb" becomes "xb", then "xxb".
    for (const char c : charSet) {
        std::string next;
        for (const char t : out) {
            if (t == c) {
                next.append(replacement);
            } else {
                next += t;
            }
        }
        out = std::move(next);
    }
    return out;
}

NameText BarcodeValueToNameText(pugi::xml_node barcode, const OutputSettings& output) {
    if (!barcode) return {};
    const std::string former = GetNodeText(barcode);
    const std::string format = barcode.attribute("format").value();
    const bool plain = format.empty() || format == "Ascii";
    const InvalidChr mode = output.invalidChr;
    // Skip shares the code of Replace, with an empty replacement.
    const std::string replacement = mode == InvalidChr::Replace ? output.invalidChrReplace : "";
    const bool fits = mode == InvalidChr::Skip || mode == InvalidChr::Replace;

    std::string text = former;
    if (!plain) {
        // A binary value is named from its bytes, never from their Base64 form.
        const std::string escaped = BytesToEscapedText(Radix64Decode(former));
        text = EscapedTextToUnicode(escaped, false);
        if (text.empty()) {
            if (!fits) return Refused("Binary characters in barcode value");
            text = ParseEscapedText(escaped, true, replacement, false);
        }
    }
    const std::string forbidden = FindForbiddenChar(text, kForbiddenNameChars);
    if (!forbidden.empty()) {
        if (!fits) {
            return Refused("Invalid file name character in barcode value: " + ShowControlChars(forbidden));
        }
        text = ReplaceForbidden(text, replacement);
    }
    // Checked after the replacement, which can itself create such a path: under Skip, ".?."
    // becomes "..".
    if (LeavesTemplateFolder(text)) {
        return Refused("Barcode value leads outside the document folder: " + ShowControlChars(text));
    }

    NameText prepared;
    prepared.element = barcode;
    prepared.formerText = former;
    if (text != former) {
        barcode.text().set(text.c_str());
        prepared.changed = true;
    }
    return prepared;
}

void RestoreNameText(const NameText& prepared) {
    if (prepared.changed && prepared.element) prepared.element.text().set(prepared.formerText.c_str());
}

DocumentPath BuildDocumentPath(clsMacros& table, std::string_view nameTemplate, pugi::xml_node barcode1,
                               pugi::xml_node barcode2, std::int32_t documentGroups) {
    MacroContext& ctx = table.Context();
    MacroCursor& cursor = ctx.Walk();
    NameTextGuard guard;
    const OutputSettings output = table.Project().output;
    const NameText& first = guard.Add(BarcodeValueToNameText(barcode1, output));
    // Set before the message is looked at: a refused value has an empty element, so the cursor
    // does not keep the barcode of an earlier call.
    cursor.gNodeBarcode1 = first.element;
    if (!first.message.empty()) return {{}, first.message};
    const NameText& second = guard.Add(BarcodeValueToNameText(barcode2, output));
    cursor.gNodeBarcode2 = second.element;
    if (!second.message.empty()) return {{}, second.message};
    ctx.gFileIndex = documentGroups;
    // The path is built before the guard goes out of scope, so the macros see the name texts and
    // the elements are restored afterwards.
    return {table.Expand(nameTemplate, false), {}};
}

}  // namespace sv
