/*
 * Checks how output paths are made: folder templates that start from the output root token,
 * numbered names for files that must not clash, and session ids put into file names. The templates
 * are plain text until the macro table expands them. The naming tests work on real files in a
 * temporary folder, because the numbering depends on what exists on disk.
 */
#include "processing/OutputFolders.h"

#include "foundation/KnownFolders.h"

#include "MacroFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using sv::test::MacroTest;
using sv::test::CaughtError;
using sv::test::TempDir;

TEST(OutputFolders, TemplatesAndScriptFolders) {
    EXPECT_EQ(sv::GetOutputRootTemplate(), "<OutputRoot>/");
    EXPECT_EQ(sv::GetOutputFolderTemplate(), "<OutputRoot>/Output/");
    EXPECT_EQ(sv::GetProcessedFolderTemplate(), "<OutputRoot>/Processed/");
    EXPECT_EQ(sv::GetExceptionsFolderTemplate(), "<OutputRoot>/Exceptions/");
    EXPECT_EQ(sv::GetScriptsFolder(), sv::AppFolder() + "Scripts");
    EXPECT_EQ(sv::GetBlankScriptsFolder(), sv::AppFolder() + "BlankScripts");
}

TEST_F(MacroTest, FolderTemplatesExpandBelowTheOutputRoot) {
    EXPECT_EQ(table.ExpandFile(sv::GetExceptionsFolderTemplate()), "/out/Exceptions/");
    // In ExpandFile the bars separate folder, base name and extension, and the dot before pdf is
    // added by the call.
    EXPECT_EQ(table.ExpandFile(sv::GetOutputFolderTemplate() + "|<InpBaseName>|pdf"), "/out/Output/scan.b.pdf");
}

TEST(OutputFolders, UniqueFileNamesCountUpAndRunOut) {
    TempDir folder;
    const std::string taken = folder.Write("doc.pdf", "");
    EXPECT_EQ(sv::UniqueFileName(taken), folder.path() + "/doc._0001_.pdf");
    folder.Write("doc._0001_.pdf", "");
    std::filesystem::create_directory(folder.path() + "/doc._0002_.pdf");  // a folder takes a name too
    EXPECT_EQ(sv::UniqueFileName(taken), folder.path() + "/doc._0003_.pdf");

    // A number is added even though nothing has this name yet, and a name without an extension
    // still ends in a dot.
    EXPECT_EQ(sv::UniqueFileName(folder.path() + "/noext"), folder.path() + "/noext._0001_.");
    EXPECT_EQ(sv::UniqueFileName("rel.tif"), "rel._0001_.tif");
    EXPECT_EQ(sv::UniqueFileName(folder.path() + "\\a.b.tif"), folder.path() + "/a.b._0001_.tif");

    // Takes all the four-digit numbers from 0001 to 9999, so the search has nothing left and must
    // throw.
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "full._%04d_.tif", n);
        folder.Write(name, "");
    }
    const sv::SvError e = CaughtError([&] { sv::UniqueFileName(folder.path() + "/full.tif"); });
    EXPECT_EQ(e.source(), "UniqueFileName");
    EXPECT_EQ(e.description(), "No free unique file name for: " + folder.path() + "/full.tif");
}

TEST(OutputFolders, SessionIdGoesBeforeTheExtension) {
    EXPECT_EQ(sv::AddSessionIdToFileName("/in/a.tif", "2024-05-01_10-00-00"), "/in/a.2024-05-01_10-00-00.tif");
    EXPECT_EQ(sv::AddSessionIdToFileName("\\in\\a.b.pdf", "S"), "/in/a.b.S.pdf");
    EXPECT_EQ(sv::AddSessionIdToFileName("/a.tif", "S"), "/a.S.tif");
}

}  // namespace
