// Test support for the reports: a handmade results document of one pass (values with quotes,
// commas, tabs, line breaks, a long value, a binary value, a formula-like value, a page without
// barcode, an unread file and a file of another pass, output documents), a macro table of the
// test's own over it, and golden files: an expected file in tests/reports/golden, compared with
// the temporary folder written as "$TMP" and rewritten when SV_UPDATE_GOLDEN is set.
#pragma once

#include "sessioncore/RunState.h"
#include "foundation/StopHook.h"
#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "processing/MacroCatalogue.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "support/TempDir.h"
#include "support/XmlAssertions.h"

#include <gtest/gtest.h>

#include <string>

namespace sv::test {

class ReportsTest : public ::testing::Test {
protected:
    ReportsTest();

    // The results document with "$TMP" replaced by the temporary folder.
    static std::string ResultsXml();

    // The text with the temporary folder written "$TMP".
    std::string Portable(std::string text) const;

    // Compares the file with the golden file of that name (after Portable).
    void ExpectGolden(const std::string& path, const std::string& goldenName) const;

    // The exception texts under the session element, in order, joined by "\n".
    std::string SessionExceptions() const;
    // The `report` elements as "type|name|path|ref" lines (Portable).
    std::string ReportElements() const;

    // Moves the document to the next pass (the session's `pass` and every file's `pass`).
    void NextPass(const std::string& pass);

    TempDir tmp;
    clsXmlSettings settings;
    MacroContext ctx;
    MacroCursor nodes;  // the session's walk of `results`
    MacroCursorScope walk{ctx, nodes};
    clsMacros table{ctx, settings};
    RunState state{settings};
    XmlDoc results;
};

}  // namespace sv::test

namespace sv::test {

// A stop hook that asks to stop from its n-th question on (0: never).
class StopAfter final : public StopHook {
public:
    explicit StopAfter(int n) : n_(n) {}
    bool StopRequested() const override { return n_ > 0 && ++asked_ >= n_; }

private:
    int n_;
    mutable int asked_ = 0;
};

}  // namespace sv::test
