#include "engine/ImageList.h"

#include "sessioncore/RunState.h"
#include "sessioncore/SessionResults.h"
#include "foundation/FileTimeStamp.h"
#include "foundation/SvError.h"
#include "listing/IImageInfo.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/PermissionBits.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace sv::test {
namespace {

// The imaging component's image object, counting the information commands asked of it: a file
// the listing passes over is never asked about.
class CountingImage final : public IImageInfo {
public:
    std::string RunCommand(const std::string& command) override {
        ++asked;
        return real_->RunCommand(command);
    }
    void PdfOptions(const vx::PdfOptions& options) override { real_->PdfOptions(options); }

    int asked = 0;

private:
    std::shared_ptr<IImageInfo> real_ = MakeVexilonImageInfo();
};

// Sets a file's last write to the given seconds since 1970.
void SetWriteTime(const std::string& path, std::int64_t seconds) {
    timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class ImageListTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetSetting("Input\\Tiff", "1");
        SetSetting("Input\\Subfolders", "1");
        SetSetting("Input\\Sort", "100");
        doc = NewXmlDocument(kResultsRoot);
        options.image = image;
    }
    void TearDown() override {
        run.gContinuousRun() = false;
        EngineTest::TearDown();
    }

    // Writes a TIFF of `pages` small pages under the temporary folder; returns its path.
    std::string Tiff(const std::string& relative, int pages = 1) {
        std::vector<vx::Raster> rasters;
        for (int i = 0; i < pages; ++i) rasters.push_back(vx::test::MakePattern(64, 48, 1, 300, i + 1));
        const std::string path = temp.File(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        vx::test::WriteTiff(path, rasters);
        return path;
    }

    // Runs pass n of the step over the sources.
    void Pass(int n, const std::vector<std::string>& sources) {
        SetAttribute(GetSessionNode(doc), "pass", std::to_string(n));
        ASSERT_EQ(BuildImageList(run, sources, doc, state, options), doc);
    }

    // "path pass" of every file element of the document, in document order, the path relative
    // to the temporary folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const pugi::xpath_node& node : SelectNodes(doc->root(), "//file")) {
            std::string path = GetAttribute(node.node(), "path");
            if (path.starts_with(temp.path())) path = path.substr(temp.path().size() + 1);
            files.push_back(path + " " + GetAttribute(node.node(), "pass"));
        }
        return files;
    }

    std::size_t Count(const std::string& xpath) const { return SelectNodes(doc->root(), xpath).size(); }

    XmlDoc doc;
    ImageListState state;
    std::shared_ptr<CountingImage> image = std::make_shared<CountingImage>();
    ImageListOptions options;
};

using Strings = std::vector<std::string>;

TEST_F(ImageListTest, LaterPassesTakeOnlyNewOrRewrittenFilesWithoutOpeningTheOthers) {
    const std::string a = Tiff("in/a.tif", 2);
    Tiff("in/sub/c.tif");
    const std::string in = temp.File("in");
    Pass(1, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1", "in/sub/c.tif 1"}));
    EXPECT_EQ(Count("//file[@path='" + a + "']/image"), 2u);
    EXPECT_EQ(GetAttribute(SelectSingleNode(doc->root(), "//file").node(), "modif"),
              GetFileTimeStamp(a, kFileTimeModified));

    // Nothing new: the document stays as it was and no file is opened.
    auto content = [this] {
        std::string text;
        for (const pugi::xml_node child : GetSessionNode(doc).children()) text += XmlText(child);
        return text;
    };
    const std::string before = content();
    image->asked = 0;
    Pass(2, {in});
    EXPECT_EQ(content(), before);
    EXPECT_EQ(image->asked, 0);
    EXPECT_EQ(state.Count(), 2u);

    // A new file, and a rewritten one: both taken in pass 3, only they are opened; the folder
    // holding neither adds no folder element.
    Tiff("in/b.tif");
    SetWriteTime(a, 1700000000);
    Pass(3, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1", "in/sub/c.tif 1", "in/a.tif 3", "in/b.tif 3"}));
    EXPECT_EQ(Count("//folder[file[@pass='3']]//folder"), 0u);
    EXPECT_GT(image->asked, 0);
}

TEST_F(ImageListTest, SourcesAreCheckedAndListedOnceEach) {
    const std::string a = Tiff("in/a.tif");
    // The file is also a source of its own: taken once in the pass, by the first source.
    Pass(1, {temp.File("missing"), temp.File("in"), a});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1"}));
    const pugi::xml_node exception = GetSessionNode(doc).child("Exception");
    EXPECT_EQ(std::string(exception.child_value()), "Source does not exists: " + temp.File("missing"));
    EXPECT_EQ(GetAttribute(exception, "source"), "BuildImageList");

    // A file source on its own, in a later pass: a file element right below the session.
    const std::string b = Tiff("b.tif");
    Pass(2, {b});
    EXPECT_EQ(Count("/SortivoResults/session/file"), 1u);

    EXPECT_THROW(BuildImageList(run, {}, doc, state, options), SvError);
}

// A source behind a folder the user may not search is not said to be missing: the system's
// reason is given instead.
TEST_F(ImageListTest, ASourceBehindAFolderThatCannotBeSearchedIsSaidWithTheReason) {
    const std::string a = Tiff("shut/in/a.tif");
    const FolderMode closed(temp.File("shut"), 0);
    const PermissionBitsHold hold;  // the bits hold for the superuser too
    if (!PermissionDeniedToReaders(temp.File("shut/in"))) GTEST_SKIP() << "permissions cannot be made to hold here";

    Pass(1, {temp.File("shut/in"), a});
    std::vector<std::string> said;
    for (const pugi::xml_node exception : GetSessionNode(doc).children("Exception")) said.push_back(exception.child_value());
    EXPECT_EQ(said, (Strings{"Source cannot be opened: " + temp.File("shut/in") + ": Permission denied",
                             "Source cannot be opened: " + a + ": Permission denied"}));
    EXPECT_EQ(Files(), Strings{});
}

// An entry whose name the input takes but that is no file is said, naming it and what it is, once
// while it stays as it is (a monitoring run's passes do not repeat it): a link that leads nowhere,
// a folder the listing does not go into, a pipe. Hidden ones, names no mask takes and a folder the
// listing goes into are not.
TEST_F(ImageListTest, AnEntryNamedAsAnInputFileThatIsNoFileIsSaidOnce) {
    namespace fs = std::filesystem;
    Tiff("in/a.tif");
    const std::string in = temp.File("in");
    fs::create_symlink(temp.File("nowhere.tif"), in + "/gone.tif");
    fs::create_symlink(temp.File("nowhere.tif"), in + "/.hidden.tif");
    fs::create_symlink(temp.File("nowhere.txt"), in + "/notes.txt");
    fs::create_directory(in + "/x.tif");
    ASSERT_EQ(::mkfifo((in + "/pipe.tif").c_str(), 0600), 0);
    const auto said = [&] {
        Strings lines;
        for (const pugi::xml_node exception : GetSessionNode(doc).children("Exception")) {
            if (GetAttribute(exception, "source") == "BuildImageList") lines.push_back(exception.child_value());
        }
        return lines;
    };

    SetSetting("Input\\Subfolders", "0");
    run.LoadProject();
    Pass(1, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1"}));
    const Strings lines = {in + "/gone.tif: Skipped, not a file: a link whose target does not exist",
                           in + "/pipe.tif: Skipped, not a file: a pipe, socket or device",
                           in + "/x.tif: Skipped, not a file: a folder"};
    EXPECT_EQ(said(), lines);
    Pass(2, {in});
    EXPECT_EQ(said(), lines);

    // Walked into, the folder is no skipped entry; the others are said already.
    SetSetting("Input\\Subfolders", "1");
    run.LoadProject();
    Tiff("in/x.tif/b.tif");
    Pass(3, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1", "in/x.tif/b.tif 3"}));
    EXPECT_EQ(said(), lines);
}

// A folder the listing cannot read is said with the system's reason, once while it stays so:
// again when it changes (a file written into it), and again when it could be read in between.
TEST_F(ImageListTest, AFolderThatCannotBeReadIsSaidOnceWhileItStaysSo) {
    Tiff("in/a.tif");
    Tiff("in/shut/b.tif");
    const std::string shut = temp.File("in/shut");
    const FolderMode closed(shut, 0);
    const PermissionBitsHold hold;  // the bits hold for the superuser too
    if (!PermissionDeniedToReaders(shut)) GTEST_SKIP() << "permissions cannot be made to hold here";
    const std::string said = shut + ": Folder cannot be opened: Permission denied";
    const auto saidTimes = [&] {
        int n = 0;
        for (const pugi::xml_node exception : GetSessionNode(doc).children("Exception")) {
            if (said == exception.child_value() && GetAttribute(exception, "source") == "BuildImageList") ++n;
        }
        return n;
    };
    const std::string in = temp.File("in");

    Pass(1, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1"}));
    EXPECT_EQ(saidTimes(), 1);
    Pass(2, {in});
    EXPECT_EQ(saidTimes(), 1);

    SetWriteTime(shut, 1700000000);
    Pass(3, {in});
    EXPECT_EQ(saidTimes(), 2);

    ::chmod(shut.c_str(), S_IRWXU);
    Pass(4, {in});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1", "in/shut/b.tif 4"}));
    ::chmod(shut.c_str(), 0);
    Pass(5, {in});
    EXPECT_EQ(saidTimes(), 3);
}

TEST_F(ImageListTest, StoppedListingTakesNothingItDidNotList) {
    struct Stopped final : StopHook {
        bool StopRequested() const override { return true; }
    } stopped;
    Tiff("in/a.tif");
    options.stop = &stopped;
    Pass(1, {temp.File("in")});
    EXPECT_EQ(Files(), Strings{});
    EXPECT_EQ(state.Count(), 0u);

    // The next pass, not stopped, takes the file.
    options.stop = nullptr;
    Pass(2, {temp.File("in")});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 2"}));
}

TEST_F(ImageListTest, FolderWithoutFileTypesIsFatal) {
    SetSetting("Input\\Tiff", "0");
    SetSetting("Input\\Pdf", "0");
    Tiff("in/a.tif");
    SetAttribute(GetSessionNode(doc), "pass", "1");
    EXPECT_EQ(BuildImageList(run, {temp.File("in")}, doc, state, options), nullptr);
    EXPECT_EQ(run.gFatalError(), "No input image file types are specified");
    EXPECT_EQ(std::string(GetSessionNode(doc).child("Exception").child_value()), run.gFatalError());
    EXPECT_EQ(Count("//file"), 0u);
}

TEST_F(ImageListTest, MonitoringLeavesFilesChangedWithinTheMonitorAgeForALaterPass) {
    run.gContinuousRun() = true;
    SetSetting("Input\\MonitorAge", "5");
    Tiff("in/a.tif");
    const auto written = std::chrono::system_clock::now();
    auto now = written + std::chrono::minutes(4);
    options.clock = [&now] { return now; };

    Pass(1, {temp.File("in")});
    EXPECT_EQ(Files(), Strings{});
    EXPECT_EQ(image->asked, 0);

    now = written + std::chrono::minutes(6);
    Pass(2, {temp.File("in")});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 2"}));

    // Outside monitoring runs the age does not count.
    run.gContinuousRun() = false;
    Tiff("in/b.tif");
    now = std::chrono::system_clock::now();
    Pass(3, {temp.File("in")});
    EXPECT_EQ(Files(), (Strings{"in/a.tif 2", "in/b.tif 3"}));
}

TEST_F(ImageListTest, QuotesInPathsDoNotMakeAFileNew) {
    Tiff("in/it's \"x\".tif");
    Pass(1, {temp.File("in")});
    Pass(2, {temp.File("in")});
    EXPECT_EQ(Files(), (Strings{"in/it's \"x\".tif 1"}));
}

TEST_F(ImageListTest, StateRebuildsFromTheDocumentItIsGiven) {
    Tiff("in/a.tif");
    Pass(1, {temp.File("in")});

    // Another state (a session resumed on this document) knows the file from the document.
    ImageListState other;
    SetAttribute(GetSessionNode(doc), "pass", "2");
    BuildImageList(run, {temp.File("in")}, doc, other, options);
    EXPECT_EQ(Files(), (Strings{"in/a.tif 1"}));

    // The state given another document forgets the first one's files.
    XmlDoc second = NewXmlDocument(kResultsRoot);
    SetAttribute(GetSessionNode(second), "pass", "1");
    BuildImageList(run, {temp.File("in")}, second, other, options);
    EXPECT_EQ(SelectNodes(second->root(), "//file").size(), 1u);
}

TEST_F(ImageListTest, FilesAreOrderedByNameOrByTime) {
    struct Case {
        const char* sort;
        Strings order;
    };
    const Case cases[] = {
        {"100", {"B.tif", "a.tif", "C.tif"}},  // by lower-case name: a, B, C
        {"101", {"B.tif", "a.tif", "C.tif"}},  // oldest first
    };
    const Strings byName = {"in/a.tif 1", "in/B.tif 1", "in/C.tif 1"};
    const Strings byTime = {"in/B.tif 1", "in/C.tif 1", "in/a.tif 1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        doc = NewXmlDocument(kResultsRoot);
        state = ImageListState();
        SetSetting("Input\\Sort", c.sort);
        SetWriteTime(Tiff("in/B.tif"), 1600000000);
        SetWriteTime(Tiff("in/a.tif"), 1600000300);
        SetWriteTime(Tiff("in/C.tif"), 1600000100);
        Pass(1, {temp.File("in")});
        EXPECT_EQ(Files(), std::string(c.sort) == "100" ? byName : byTime);
    }
}

TEST(SortFileNodes, FilesTakeTheFilesPlacesInOrder) {
    struct Case {
        bool byPath;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {true, R"(<f><folder/><file path="/b"/><x/><file path="/A"/><file path="/c"/></f>)",
         R"(<f><folder/><file path="/A"/><x/><file path="/b"/><file path="/c"/></f>)"},
        // Equal keys keep their order; a file without a stamp comes first.
        {false, R"(<f><file path="1" modif="2020"/><file path="2"/><file path="3" modif="2019"/><file path="4" modif="2020"/></f>)",
         R"(<f><file path="2"/><file path="3" modif="2019"/><file path="1" modif="2020"/><file path="4" modif="2020"/></f>)"},
        {true, R"(<f><x/></f>)", R"(<f><x/></f>)"},
    };
    for (const Case& c : cases) {
        const XmlDoc doc = OpenXml(c.before);
        SortFileNodes(doc->document_element(), c.byPath);
        EXPECT_EQ(XmlText(doc->document_element()), c.after);
    }
}

TEST(BuildFiles, DropsOnlyFilesTakenWithTheSameStamp) {
    const XmlDoc list = OpenXml(
        R"(<VxImageList><session><file path="/a" modif="1"/><file path="/a" modif="2"/><file path="/b"/></session></VxImageList>)");
    ImageListState state;
    state.Take("/a", "1");
    state.Take("/b", "");
    for (const pugi::xpath_node& file : SelectNodes(list->root(), "//file")) BuildFiles(file.node(), state);
    EXPECT_EQ(XmlText(list->document_element()),
              R"(<VxImageList><session><file path="/a" modif="2"/><file path="/b"/></session></VxImageList>)");
}

}  // namespace
}  // namespace sv::test
