// Creating, loading, saving and serialising whole documents (declared in UtilXmlAPI.h).
#include "foundation/CHighPerfTimer.h"
#include "foundation/DoEvents.h"
#include "foundation/RegularFile.h"
#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/XmlDeclaration.h"
#include "foundation/XmlDomChecks.h"
#include "foundation/XmlEncoding.h"

#include <algorithm>

namespace sv {

namespace {

// Whitespace between elements is dropped; an element whose only text is blanks keeps it.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration |
                                 pugi::parse_comments |
                                 pugi::parse_pi | pugi::parse_doctype;

// Pause between two attempts of a retried load or save, letting events run meanwhile.
constexpr int kRetryPauseMs = 50;

struct StringWriter : pugi::xml_writer {
    explicit StringWriter(std::string& target) : out(target) {}
    void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
    std::string& out;
};

void WriteDeclaration(pugi::xml_node declaration, std::string& out) {
    out += "<?xml";
    for (pugi::xml_attribute a : declaration.attributes()) {
        out += ' ';
        out += a.name();
        out += "='";
        out += a.value();
        out += '\'';
    }
    out += "?>\n";
}

// Writes the nodes exactly as they stand: no indentation or line breaks are added, and a
// carriage return or control character of the text is written so that it reads back as it
// stands (ReloadableXmlText), so text and mixed content come back unchanged.
std::string Serialize(pugi::xml_node node) {
    std::string out;
    StringWriter writer(out);
    const unsigned flags = pugi::format_raw | pugi::format_no_declaration;
    if (node.type() != pugi::node_document) {
        node.print(writer, "  ", flags, pugi::encoding_utf8);
    } else {
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_declaration) {
                WriteDeclaration(child, out);
            } else {
                child.print(writer, "  ", flags, pugi::encoding_utf8);
            }
        }
    }
    return xml::ReloadableXmlText(std::move(out));
}

// One load or parse: the document, or the parser's reason and where it stopped.
struct ParseOutcome {
    XmlDoc doc;
    std::string reason;  // ends with CR LF, as the parser's reasons traditionally do
    xml::TextPosition position;
    bool read = true;  // false when the file could not be read: the position says nothing
};

ParseOutcome Failure(std::string reason, std::string_view text, std::size_t offset) {
    ParseOutcome outcome;
    outcome.reason = std::move(reason) + "\r\n";
    outcome.position = xml::PositionOfOffset(text, offset);
    return outcome;
}

// pugixml accepts several root elements and drops text beside the root; XML allows neither.
bool CheckTopLevel(const pugi::xml_document& doc, std::string_view text, ParseOutcome& outcome) {
    bool seenRoot = false;
    for (pugi::xml_node child : doc.children()) {
        if (child.type() != pugi::node_element) continue;
        if (seenRoot) {
            const auto offset = static_cast<std::size_t>(std::max<std::ptrdiff_t>(child.offset_debug(), 0));
            outcome = Failure("Only one top level element is allowed.", text, offset);
            return false;
        }
        seenRoot = true;
    }
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first != std::string_view::npos && (text[first] != '<' || text[last] != '>')) {
        outcome = Failure("Invalid at the top level of the document.", text, text[first] != '<' ? first : last);
        return false;
    }
    return true;
}

// Bytes that are not UTF-8 are kept only where the document is saved as UTF-8 again: under a
// declaration of another encoding they would be written as other characters.
std::string NonUtf8Problem(std::string_view text, std::size_t& offset) {
    const std::string declared = xml::DeclaredEncodingName(text);
    if (xml::MaxCodeForEncoding(declared) >= 0x10FFFF) return {};
    offset = xml::FindNonUtf8Byte(text);
    if (offset == std::string_view::npos) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[offset]);
    std::string reason = std::string("Invalid character: byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF] +
                         " is not UTF-8 text";
    if (!xml::IsLatin1EncodingName(declared) && !xml::IsAsciiEncodingName(declared)) {
        reason += ", and the encoding '" + declared + "' is not read (only UTF-8 and ISO-8859-1 are)";
    }
    return reason + ".";
}

// What a parsed document must also be: one root, no text beside it, a declaration that is
// written back as it stands.
bool CheckParsed(const pugi::xml_document& doc, std::string_view text, ParseOutcome& outcome) {
    if (!CheckTopLevel(doc, text, outcome)) return false;
    const xml::DeclarationProblem problem = xml::CheckDeclaration(doc, text);
    if (problem.reason.empty()) return true;
    outcome = Failure(problem.reason, text, problem.offset);
    return false;
}

ParseOutcome ParseUtf8(std::string_view text) {
    if (const xml::MarkupProblem problem = xml::FindMarkupProblem(text); problem.reason != nullptr) {
        return Failure(problem.reason, text, problem.offset);
    }
    std::size_t bad = 0;
    if (std::string reason = NonUtf8Problem(text, bad); !reason.empty()) return Failure(std::move(reason), text, bad);
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result =
        doc->load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!result) return Failure(result.description(), text, static_cast<std::size_t>(result.offset));
    ParseOutcome outcome;
    if (!CheckParsed(*doc, text, outcome)) return outcome;
    outcome.doc = std::move(doc);
    return outcome;
}

ParseOutcome LoadFile(const std::string& path) {
    std::string bytes;
    std::string error;
    // Only a regular file: a FIFO would hold the program, a device give endless bytes.
    if (!ReadRegularFile(path, bytes, error)) {
        ParseOutcome outcome = Failure(error, "", 0);
        outcome.read = false;
        return outcome;
    }
    switch (xml::DetectFileEncoding(bytes)) {
        case xml::XmlByteEncoding::Latin1: return ParseUtf8(xml::Latin1ToUtf8(bytes));
        case xml::XmlByteEncoding::Utf8: {
            std::string_view text = bytes;
            if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
            return ParseUtf8(text);
        }
        case xml::XmlByteEncoding::Other: break;
    }
    // UTF-16 or UTF-32 by its byte-order mark: the parser converts it; positions are approximate.
    ParseOutcome outcome;
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_buffer(bytes.data(), bytes.size(), kParseFlags);
    if (!result) return Failure(result.description(), "", 0);
    if (CheckParsed(*doc, "", outcome)) outcome.doc = std::move(doc);
    return outcome;
}

std::string ParseErrorText(const ParseOutcome& outcome, const std::string* filePath) {
    std::string text = "Error loading XML: \r\nReason: " + outcome.reason + "XML-Source (line/char " +
                       std::to_string(outcome.position.line) + "/" + std::to_string(outcome.position.column) +
                       "): '" + outcome.position.lineText + "'\r\n";
    if (filePath != nullptr) text += "File: " + *filePath;
    return text;
}

// The reason in one line: without its line break and full stop, with where the parser stopped.
std::string OneLineReason(const ParseOutcome& outcome) {
    std::string reason = outcome.reason;
    while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n' || reason.back() == '.')) {
        reason.pop_back();
    }
    if (!outcome.read) return reason;
    return reason + " at line " + std::to_string(outcome.position.line) + ", char " +
           std::to_string(outcome.position.column);
}

}  // namespace

XmlDoc NewXmlDocument(const std::string& root, const std::string& encoding) {
    xml::CheckXmlName(root);
    auto doc = std::make_shared<pugi::xml_document>();
    pugi::xml_node declaration = doc->append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value(encoding.c_str());
    doc->append_child(root.c_str());
    return doc;
}

XmlDoc OpenXml(const std::string& source, bool raise, double retrySeconds) {
    if (source.find_first_not_of(' ') == std::string::npos) return nullptr;

    ParseOutcome outcome;
    const bool isFile = source[0] != '<';
    if (isFile) {
        if (!IsExistingFile(source)) {
            if (raise) RaiseError(err::kGeneral, "OpenXml", "XML file does not exits: " + source);
            return nullptr;
        }
        // A file that is still being written parses once its writer is done.
        const CHighPerfTimer timer;
        for (;;) {
            outcome = LoadFile(source);
            if (outcome.doc || timer.TimeElapsedCont(1) >= retrySeconds) break;
            SleepWithEvents(kRetryPauseMs);
        }
    } else {
        outcome = ParseUtf8(source);
    }
    if (outcome.doc) return outcome.doc;
    if (raise) RaiseError(err::kXmlParse, "OpenXml", ParseErrorText(outcome, isFile ? &source : nullptr));
    return nullptr;
}

XmlDoc LoadXmlFile(const std::string& path, std::string& problem) {
    const ParseOutcome outcome = LoadFile(path);
    problem = outcome.doc ? std::string() : OneLineReason(outcome);
    return outcome.doc;
}

bool SaveXml(const XmlDoc& doc, const std::string& path, double retrySeconds, int* error) {
    if (!doc) RaiseError(err::kObjectNotSet, kXmlDomSource, "Object variable not set: no XML document to save");
    // A folder that cannot be made raises its error, which names that folder and why.
    CreateFolderPath(GetParentFolderName(path), false);

    const std::string bytes = xml::XmlFileBytes(Serialize(*doc));
    const CHighPerfTimer timer;
    for (;;) {
        const int failed = ReplaceFileContent(path, bytes);
        if (error != nullptr) *error = failed;
        if (failed == 0) return true;
        if (timer.TimeElapsedCont(1) >= retrySeconds) return false;
        SleepWithEvents(kRetryPauseMs);
    }
}

std::string XmlText(const XmlDoc& doc) {
    return doc ? Serialize(*doc) : std::string();
}

std::string XmlText(pugi::xml_node node) {
    return node ? Serialize(node) : std::string();
}

}  // namespace sv
