// Reads a list written as one text: detects how it is written (XML, lines, a list separated by
// ";", "," or TAB, a single item, or bracketed text that is not read), builds an XML document of
// one element per item (root `PersistStore`) and from it a collection of item texts. No state.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

class CPersistCol {
public:
    // Format codes.
    static constexpr int kDelimited = 1;  // delimited list or one item; the delimiter in Delim
    static constexpr int kXml = 3;        // an XML text, read as it is
    static constexpr int kBrackets = 5;   // text in bracket pairs: yields nothing
    // Naming mode: name=value items become "j" + name; every other mode numbers items "i" + n.
    static constexpr int kNamed = 2;

    // Detects the form of the text. Always true.
    bool GetFormat(const std::string& text, int& Format, std::string& Delim, int& Indexed, int flags = 0) const;

    // The document of the items, or nullptr when it has no child node (bracket texts, XML that
    // does not parse, unknown formats). A "j" name that is no valid XML name raises the document
    // layer's error.
    XmlDoc ReadToXmlFmt(const std::string& text, int Format, const std::string& Delim, int Indexed,
                        int flags = 0) const;
    XmlDoc ReadToXml(const std::string& text, int flags = 0) const;

    // Appends the text of each child of the document's root to the collection; false always.
    bool ReadCollection(const std::string& text, std::vector<std::string>& collection, int flags = 0) const;
    bool ReadCollectionFmt(const std::string& text, std::vector<std::string>& collection, int Format,
                           const std::string& Delim, int Indexed, int flags = 0) const;

    // Writing lists is not offered: does nothing and returns 0.
    std::int32_t WriteCol(const std::vector<std::string>& collection, int Format, const std::string& Delim,
                          int flags = 0) const;

    // How many times part occurs in text, each search starting one character after the last find.
    static std::int32_t CountSubstring(const std::string& text, const std::string& part);
};

// The items of a ";"-separated value as the list specification reads its list keys
// (empty items dropped, every item numbered).
std::vector<std::string> SplitSpecList(const std::string& value);

}  // namespace sv
