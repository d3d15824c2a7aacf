// Test support for the documents phase: input files made of patterned pages (each page its own
// pattern), a results document as the reading phase would leave it (barcodes per page), the
// project settings of a run, and checks of the outcome: every input page in exactly one output
// or exception document, and every written page equal to its input page.
#pragma once

#include "sessioncore/RunState.h"

#include "foundation/UtilXmlAPI.h"
#include "foundation/clsXmlSettings.h"
#include "platform/vexilon/Raster.h"
#include "processing/MacroContext.h"
#include "processing/clsMacros.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sv::test {

// A page as the reading phase saw it: "" no barcode, "#" blank, "A" a primary A, "A|F" primary A
// and secondary F, "|F" secondary only, "A+B" two primaries.
struct InputFile {
    std::string name;  // relative to the input folder; its extension picks TIFF (G4), PDF or JPEG
    std::vector<std::string> pages;
};

// The names of the files in a folder (none when it does not exist).
std::set<std::string> FilesIn(const std::string& folder);

class DocumentsTest : public ::testing::Test {
protected:
    DocumentsTest();

    // Writes the files and builds the results document (pass 1, in the order given).
    void MakeInput(const std::vector<InputFile>& files);
    // Sets a project setting (backslash path).
    void Set(const std::string& path, const std::string& value);
    // Document processing with the profile (100 Rename ... 103 Assemble) and file mode.
    void Profile(int docProfile, int fileMode = 101);

    void Run();

    // The page reference of page n of an input file.
    std::string Page(const std::string& name, int n) const;
    // How many output and exception pages name the input page as their source.
    int Copies(const std::string& pageRef) const;
    // Every input page once in an output, except those in `dropped` (none). Also checks each
    // written page against its input page and each file's page count.
    void ExpectBalance(const std::set<std::string>& dropped = {}) const;
    // The output documents (path relative to the output folder) with their page counts.
    std::map<std::string, int> Documents(const char* element = "document") const;
    // The exception texts recorded on an input page.
    std::vector<std::string> Exceptions(const std::string& pageRef) const;

    TempDir dir;
    std::string in;   // the input folder
    std::string out;  // the output folder
    std::string exc;  // the exceptions folder
    clsXmlSettings settings;
    MacroContext ctx;
    clsMacros table{ctx, settings};
    RunState run{settings};
    XmlDoc results;
    std::map<std::string, vx::Raster> expected;  // input page reference -> its page
};

}  // namespace sv::test
