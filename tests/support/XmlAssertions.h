// Assertions of the XML and error tests: the SvError an action raises, and a document that
// must parse.
#pragma once

#include "foundation/SvError.h"
#include "foundation/UtilXmlAPI.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sv::test {

// The SvError that the action raises; a test failure (and an empty error) when it raises none.
inline SvError CaughtError(const std::function<void()>& action) {
    try {
        action();
    } catch (const SvError& e) {
        return e;
    }
    ADD_FAILURE() << "no error raised";
    return SvError(0, "", "");
}

// The document of an XML text (whitespace kept); a test failure when it does not parse.
inline XmlDoc ParsedXml(const std::string& text) {
    XmlDoc doc = OpenXml(text, true);
    EXPECT_TRUE(doc) << text;
    return doc;
}

}  // namespace sv::test
