// The project settings reader: answers a setting of the project document by a backslash path
// below its Root element ("Input\Source"), as text, integer or embedded document, decoding values
// stored in "@@@" + Radix64 form. Missing settings raise error 1 or give the caller's default.
// The program owns one for its project (Program) and hands it down by reference.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <cstdint>
#include <string>

namespace sv {

class clsXmlSettings {
public:
    // The project document that is read; every call reads it as it is at that moment.
    XmlDoc doc;
    // When set, a missing document, root or setting raises error 1 (source "XmlSettings");
    // when clear, the caller's default is returned.
    bool errOnNotFound = false;

    // The text of the setting ("@@@" + Radix64 is decoded); the default when it is missing.
    std::string GetString(const std::string& path, const std::string& def = "") const;

    // The setting as a whole number (a fraction rounds to the nearest, halves to the even
    // neighbour); the default when its text is empty or not numeric. A number beyond the
    // 32-bit range raises error 6 "Overflow".
    std::int32_t GetInteger(const std::string& path, std::int32_t def = 0) const;

    // A new document whose root element is a copy of the setting's element; nullptr when the
    // setting is missing or is not an element.
    XmlDoc GetXmlDoc(const std::string& path) const;

private:
    // The node at the path; an empty node after the not-found step (which raises when errOnNotFound).
    pugi::xpath_node Find(const std::string& path) const;
    void NotFound(const std::string& message) const;
};

}  // namespace sv
