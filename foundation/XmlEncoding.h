// Byte encodings of XML files: which encoding a file's declaration names, turning its bytes into
// the UTF-8 text the program works with, and turning serialised UTF-8 back into the declared
// encoding (characters the encoding cannot hold become character references such as "&#8364;").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sv::xml {

// How the bytes of a file are to be read.
enum class XmlByteEncoding {
    Utf8,    // UTF-8 (a byte-order mark, if any, is dropped)
    Latin1,  // ISO-8859-1: every byte is one character U+0000-U+00FF
    Other    // a UTF-16/UTF-32 byte-order mark: left to the parser's own detection
};

// The encoding name of the XML declaration at the start of the bytes ("" when there is none).
std::string DeclaredEncodingName(std::string_view bytes);

// True for the names of ISO-8859-1 ("ISO-8859-1", "latin1", ... in any letter case).
bool IsLatin1EncodingName(std::string_view name);
// True for the names of US-ASCII.
bool IsAsciiEncodingName(std::string_view name);

// How to read the bytes of a file. A file declared ISO-8859-1 whose bytes nevertheless form
// well-formed UTF-8 with at least one multi-byte character is read as UTF-8: such a file was
// written as UTF-8 text under a Latin-1 declaration, and reading it as Latin-1 would garble it.
XmlByteEncoding DetectFileEncoding(std::string_view bytes);

// The offset of the first byte that is no part of a well-formed UTF-8 sequence; npos when there is
// none.
std::size_t FindNonUtf8Byte(std::string_view bytes);

// ISO-8859-1 bytes as UTF-8 text.
std::string Latin1ToUtf8(std::string_view bytes);

// Appends the UTF-8 form of a character code (a surrogate gets the three-byte form of that code).
void AppendUtf8(std::string& out, char32_t cp);

// Serialised UTF-8 XML as bytes where characters up to maxCode stay as they are (one byte each
// when maxCode is 0xFF) and every other character of character data and attribute values becomes
// a decimal character reference; in markup that takes no references (names, comments, CDATA
// sections, processing instructions) it stays UTF-8. A byte that is no part of a well-formed UTF-8
// sequence is kept as that byte when maxCode >= 0xFF.
std::string EncodeXmlBytes(std::string_view utf8, char32_t maxCode);

// The parser's serialised text of a document made to read back as the same text: a carriage
// return in character data becomes the reference "&#13;" (read back raw, it would become a line
// feed), and the references the parser writes for the other control characters, which no
// document may hold as references, become those characters again.
std::string ReloadableXmlText(std::string serialised);

// The bytes of a file holding this serialised UTF-8 XML: the text in the encoding its declaration
// names (see MaxCodeForEncoding). A Latin-1 result that would itself read as UTF-8 (see
// DetectFileEncoding), or that cannot hold a character of a name or comment, has all its
// non-ASCII characters written as references instead (those of names and comments as UTF-8, so
// that the file reads as UTF-8): the file reads back as the same text.
std::string XmlFileBytes(std::string_view utf8Xml);

// The highest character code the named encoding is written with: 0xFF for ISO-8859-1, no limit
// for UTF-8 (also when the name is empty), 0x7F for every other name (ASCII fits them all).
char32_t MaxCodeForEncoding(std::string_view name);

// A place in an XML text that the parser takes but that would not be read back as it stands:
// a character reference in the markup ("&#...;" outside comments, CDATA sections and processing
// instructions; in the document type declaration too, which ends where the parser ends it) that
// names a character no document may hold (code 0 and the other control characters but tab, line
// feed and carriage return, a surrogate U+D800-U+DFFF, U+FFFE, U+FFFF, or a code above U+10FFFF),
// which would be stored as bytes that no longer read back or that other parsers refuse; or a raw
// "<" in an attribute value, which XML does not allow. Offset npos (and no reason) when there is
// none.
struct MarkupProblem {
    std::size_t offset = std::string_view::npos;
    const char* reason = nullptr;
};
MarkupProblem FindMarkupProblem(std::string_view xml);

// A position in a UTF-8 text: 1-based line and character column of a byte offset, and the text of
// that line (without its line break; a very long line is cut to a window around the position).
struct TextPosition {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string lineText;
};
TextPosition PositionOfOffset(std::string_view utf8, std::size_t offset);

}  // namespace sv::xml
