#include "foundation/UtilFileSystem.h"

#include "foundation/SvError.h"

#include "tests/support/MessageBoxCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {
namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture object for each test, so a test starts with its own folder and an
// empty list of captured boxes.
class FileSystemTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of the statement, so the text is on disk when the
    // call returns. An existing file is truncated first.
    void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A failed ASSERT in a helper leaves just the helper, not the calling test, so the test would
    // run on with a writable file.
    void MakeReadOnly(const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0444), 0); }

    std::vector<std::string> Shown() const { return boxes.Texts(); }

    test::TempDir temp;
    // Initialised from temp, so it must stay declared after it: members are built in declaration
    // order.
    const std::string dir = temp.path();
    test::MessageBoxCapture boxes;
};

TEST(UtilFileSystem, AddBackslashAndParentFolder) {
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
    // A trailing backslash already counts as a separator. Nothing is appended, and it is not
    // turned into a slash.
    EXPECT_EQ(AddBackslash("a\\"), "a\\");
    EXPECT_EQ(AddBackslash("/a/b"), "/a/b/");

    // A trailing separator does not count as a level, so "/a/b/c/" and "/a/b/c" share the parent
    // "/a/b". Backslashes come back as slashes, a top-level name has the parent "/", and the root
    // or a bare name has none.
    const std::pair<const char*, const char*> parents[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"\\a\\b", "/a"}, {"/a", "/"},
        {"/", ""},          {"name", ""},        {"", ""},         {"x/y", "x"},
    };
    for (const auto& [path, parent] : parents) EXPECT_EQ(GetParentFolderName(path), parent) << path;
}

TEST_F(FileSystemTest, CreateFolderPathMakesEveryLevelFromEitherSeparator) {
    // The result is checked through forward slashes, which shows that the backslashes became
    // folder borders and not characters of one long name.
    const std::string backslashed = dir + "\\one\\two/three";
    EXPECT_TRUE(CreateFolderPath(backslashed, false));
    EXPECT_TRUE(IsExistingFolder(dir + "/one/two/three"));
    EXPECT_TRUE(CreateFolderPath(dir + "/one/two/three/", false));  // existing: nothing to do
    // An empty path has no level to create and counts as success.
    EXPECT_TRUE(CreateFolderPath("", false));
}

TEST_F(FileSystemTest, CreateFolderPathFailureRaisesOrShows) {
    Write(dir + "/file", "x");
    // The message names the level that blocks the way, with its trailing slash, and not the full
    // path that was asked for.
    const std::string inTheWay = "Cannot create folder " + dir + "/file/: a file of that name is in the way";
    try {
        // With false as second argument a failure is thrown. With true it goes to a message box
        // and the function returns false, as the second half of the test checks.
        CreateFolderPath(dir + "/file/sub", false);
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 58);
        EXPECT_EQ(e.description(), inTheWay);
    }
    // An error that is thrown must not be shown as well, or the user would be told twice once the
    // caller reports it.
    EXPECT_TRUE(Shown().empty());

    EXPECT_FALSE(CreateFolderPath(dir + "/file/sub", true));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], "Error :" + inTheWay);
}

// A file system that takes no new folders (/proc answers "not found" for an entry it will not
// make) is named as such, not as a missing file.
TEST_F(FileSystemTest, CreateFolderPathSaysWhenTheFileSystemRefusesFolders) {
    // /proc is not there on every platform, and without it there is no refusing file system to
    // test against.
    if (!IsExistingFolder("/proc/self")) GTEST_SKIP() << "no /proc";
    try {
        // Two levels are missing here. Creation stops at the upper one, so the message names
        // /proc/sortivo-test/ and does not mention "out".
        CreateFolderPath("/proc/sortivo-test/out", false);
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.description(),
                  "Cannot create folder /proc/sortivo-test/: the file system does not allow new folders there");
    }
}

// A path that exists satisfies just the test for its own kind. A missing file fails the file test,
// and an empty path is neither file nor folder.
TEST_F(FileSystemTest, ExistenceTestsTellFilesFromFolders) {
    Write(dir + "/f.txt", "x");
    EXPECT_TRUE(IsExistingFile(dir + "/f.txt"));
    EXPECT_FALSE(IsExistingFolder(dir + "/f.txt"));
    EXPECT_TRUE(IsExistingFolder(dir));
    EXPECT_FALSE(IsExistingFile(dir));
    EXPECT_FALSE(IsExistingFile(dir + "/missing"));
    EXPECT_FALSE(IsExistingFile(""));
    EXPECT_FALSE(IsExistingFolder(""));
}

// "\\" is a character of a name found on disk; in a path that names nothing it stands for "/".
TEST_F(FileSystemTest, ABackslashIsPartOfANameThatExists) {
    // On POSIX this makes a single file whose name holds a backslash, directly in dir. No folder
    // "scan" comes into being, which the second check confirms.
    Write(dir + "/scan\\1.tif", "x");
    EXPECT_TRUE(IsExistingFile(dir + "/scan\\1.tif"));
    EXPECT_FALSE(IsExistingFolder(dir + "/scan"));
    fs::create_directories(dir + "/sub");
    Write(dir + "/sub/2.tif", "x");
    // Taken literally, this path names nothing on disk, so it is read again with slashes and finds
    // sub/2.tif.
    EXPECT_TRUE(IsExistingFile(dir + "\\sub\\2.tif"));
    EXPECT_TRUE(IsExistingFolder(dir + "\\sub"));
}

TEST_F(FileSystemTest, NearestExistingFolder) {
    fs::create_directories(dir + "/a/b");
    EXPECT_EQ(NearestExistingFolder(dir + "/a/b"), dir + "/a/b");
    // The search climbs past file.tif, deeper and missing, and stops at the first folder that
    // exists, a/b.
    EXPECT_EQ(NearestExistingFolder(dir + "/a/b/missing/deeper/file.tif"), dir + "/a/b");
    EXPECT_EQ(NearestExistingFolder(dir + "\\a\\gone"), dir + "/a");
    // A relative path without an existing part gives empty text, not the current folder, so
    // callers can tell that nothing was found.
    EXPECT_EQ(NearestExistingFolder("no_such_relative_folder/x"), "");
    EXPECT_EQ(NearestExistingFolder(""), "");
}

TEST_F(FileSystemTest, DeleteFileIfExistsLeavesReadOnlyFiles) {
    // A file that is already gone counts as deleted, so callers need no existence test first.
    EXPECT_TRUE(DeleteFileIfExists(dir + "/missing"));
    Write(dir + "/a", "x");
    EXPECT_TRUE(DeleteFileIfExists(dir + "/a"));
    EXPECT_FALSE(IsExistingFile(dir + "/a"));

    Write(dir + "/ro", "keep");
    MakeReadOnly(dir + "/ro");
    // On POSIX, unlink goes by the rights of the folder and would remove a read-only file here.
    // The refusal therefore has to come from a check of the file itself before deletion.
    EXPECT_FALSE(DeleteFileIfExists(dir + "/ro"));
    EXPECT_EQ(Read(dir + "/ro"), "keep");
}

TEST_F(FileSystemTest, CopyFileReplacesTargetAndCreatesItsFolder) {
    Write(dir + "/src", "new");
    // The old content is longer than the new one on purpose: without truncation, "new" would be
    // followed by the rest of the old text.
    Write(dir + "/old", "a much longer old content");
    // The target comes first and the source second.
    EXPECT_TRUE(CopyFile(dir + "/old", dir + "/src"));
    EXPECT_EQ(Read(dir + "/old"), "new");
    // Neither x nor x/y exists yet, so the copy has to create both levels before it can write.
    EXPECT_TRUE(CopyFile(dir + "/x/y/copy", dir + "/src"));
    EXPECT_EQ(Read(dir + "/x/y/copy"), "new");

    // A file copied onto itself, under the same or another spelling, keeps its content.
    for (const std::string& target : {dir + "/src", dir + "//x/../src", dir + "\\src"}) {
        // Opening the target for writing would empty the source if both are the same file, so
        // sameness must be found out first, and not by comparing text. The spelling with "x/.."
        // resolves on disk because the copy above created x.
        EXPECT_TRUE(CopyFile(target, dir + "/src")) << target;
        EXPECT_EQ(Read(dir + "/src"), "new") << target;
    }
}

TEST_F(FileSystemTest, CopyFileErrors) {
    Write(dir + "/target", "untouched");
    try {
        CopyFile(dir + "/target", dir + "/missing");
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.source(), "CopyFile");
        EXPECT_EQ(e.description(), "File to copy does not exists: " + dir + "/missing");
    }
    // The source has to be checked before the target is opened, otherwise a missing source would
    // cost the old content.
    EXPECT_EQ(Read(dir + "/target"), "untouched");

    Write(dir + "/src", "new");
    MakeReadOnly(dir + "/target");
    try {
        CopyFile(dir + "/target", dir + "/src");
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        // A read-only target gives a different number from a missing source, so callers can tell
        // the two failures apart.
        EXPECT_EQ(e.number(), 70);
    }
    EXPECT_EQ(Read(dir + "/target"), "untouched");
}

TEST_F(FileSystemTest, GetFileSizeIsSixtyFourBit) {
    const std::string big = dir + "/sparse";
    Write(big, "");
    // A sparse file takes no disk space but has a size beyond 32 bits.
    std::error_code ec;
    // The overload with an error code turns a file system that cannot hold such a file into a
    // skipped test, where the throwing one would make it fail.
    fs::resize_file(big, 5'000'000'000LL, ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    // Cut to 32 bits, 5,000,000,000 would come out as 705,032,704 (less 4,294,967,296), so a
    // narrowed size cannot pass.
    EXPECT_EQ(GetFileSize(big), 5'000'000'000LL);

    try {
        GetFileSize(dir + "/missing");
        FAIL() << "expected an error";
    } catch (const SvError& e) {
        EXPECT_EQ(e.number(), 53);
    }
}

TEST(UtilFileSystem, TempFileNamesAreUniqueAndReserved) {
    const std::string a = GetTempFileNameWithExt("svg", "tif");
    const std::string b = GetTempFileNameWithExt("svg", "tif");
    const std::string plain = GetTempFileNameWithExt("cbs", "");
    // A prefix with separators and ".." must not move the file out of the temp folder. The parent
    // check in the loop covers it.
    const std::string sneaky = GetTempFileNameWithExt("../x/", "tif");
    for (const std::string& name : {a, b, plain, sneaky}) {
        ASSERT_FALSE(name.empty());
        // GetParentFolderName drops the trailing slash while GetTempFolder ends with one, so it is
        // put back before comparing.
        EXPECT_EQ(GetParentFolderName(name) + "/", GetTempFolder()) << name;
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0) << "the name is reserved by an empty file";
        EXPECT_EQ(st.st_size, 0);
        // Readable and writable by the owner alone, since the temp folder may be shared with other
        // users.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 3), "svg");
    // Only the first three characters of a longer prefix are used.
    const std::string longer = GetTempFileNameWithExt("grpcopy", "tif");
    ASSERT_FALSE(longer.empty());
    EXPECT_EQ(fs::path(longer).filename().string().substr(0, 3), "grp");
    // Three characters of prefix, six in the middle and four for ".tif" make 13.
    EXPECT_EQ(fs::path(longer).filename().string().size(), 3 + 6 + 4u);
    ::unlink(longer.c_str());
    EXPECT_EQ(fs::path(a).extension(), ".tif");
    // An empty extension falls back to ".tmp".
    EXPECT_EQ(fs::path(plain).extension(), ".tmp");
    // Asking for a name creates its file, so whoever asks must also remove it.
    for (const std::string& name : {a, b, plain, sneaky}) ::unlink(name.c_str());
}

TEST(UtilFileSystem, SystemFolders) {
    // The two folder functions differ in form: the temp folder ends with a slash, the documents
    // folder does not. Code that appends a file name has to respect that.
    EXPECT_EQ(GetTempFolder().back(), '/');
    const std::string docs = GetMyDocumentsFolder();
    ASSERT_FALSE(docs.empty());
    EXPECT_NE(docs.back(), '/');
    EXPECT_EQ(GetSpecialFolder(kCsidlPersonal), docs);
    EXPECT_FALSE(GetSpecialFolder(kCsidlCommonAppData).empty());
    // An unknown folder number gives empty text and does not throw.
    EXPECT_EQ(GetSpecialFolder(0x7777), "");
    EXPECT_FALSE(GetComputerNameText().empty());
}

// ---- dialogs ----

TEST(UtilFileSystem, FormatChosenFiles) {
    // One path is returned bare, blanks included. Several are each quoted and followed by a blank,
    // the last one too, so a caller can split the text even when names contain blanks.
    EXPECT_EQ(FormatChosenFiles({}), "");
    EXPECT_EQ(FormatChosenFiles({"/d/a.tif"}), "/d/a.tif");
    EXPECT_EQ(FormatChosenFiles({"/d/a.tif", "/d/b c.tif"}), "\"/d/a.tif\" \"/d/b c.tif\" ");
    // Counting stops at the first empty entry. One path is left, and so it takes the bare form
    // without quotes.
    EXPECT_EQ(FormatChosenFiles({"/d/a.tif", "", "/d/c.tif"}), "/d/a.tif");  // only leading entries count
}

TEST(UtilFileSystem, FilterForExt) {
    // A bare extension such as "svp" gets "*." in front, while a text that is already a pattern is
    // used as it stands and has an extra blank before the bar. The entry for all files comes last
    // in both.
    EXPECT_EQ(FilterForExt(""), "All Files (*.*)|*.*|");
    EXPECT_EQ(FilterForExt("*.tif;*.tiff"), "Files (*.tif;*.tiff) |*.tif;*.tiff|All Files (*.*)|*.*|");
    EXPECT_EQ(FilterForExt("svp"), "Files (*.svp)|*.svp|All Files (*.*)|*.*|");
}

class FileDialogTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        // The lambda keeps a pointer to this fixture, so it must not stay installed after the
        // fixture is gone. TearDown puts the former provider back.
        previousProvider = SetFileDialogProvider([this](const FileDialogRequest& r) {
            // Recorded before the throw, so a failing dialog still leaves its request behind.
            requests.push_back(r);
            if (fail) throw SvError(1, "dialog", "no dialog today");
            return answer;
        });
    }
    void TearDown() override {
        SetFileDialogProvider(previousProvider);
        FileSystemTest::TearDown();
    }
    std::vector<FileDialogRequest> requests;
    std::vector<std::string> answer;
    bool fail = false;
    FileDialogProvider previousProvider;
};

TEST_F(FileDialogTest, OpenDialogStartFolder) {
    fs::create_directories(dir + "/in");
    struct Case {
        std::string initial, folder, fileName;
    };
    // The file name is proposed only if its own folder exists; scan.tif itself need not. For
    // gone/deep/x.tif the folder falls back to "in" and the name is dropped. Without any existing
    // part the documents folder is used.
    const Case cases[] = {
        {dir + "/in", dir + "/in", ""},                     // an existing folder
        {dir + "//in//scan.tif", dir + "/in", "scan.tif"},  // a file in an existing folder
        {dir + "/in/gone/deep/x.tif", dir + "/in", ""},     // nearest existing folder
        {"", GetMyDocumentsFolder(), ""},
        {"nowhere/x.tif", GetMyDocumentsFolder(), ""},
    };
    for (const Case& c : cases) {
        // Cleared per case so that the count covers one call. The answer is empty throughout, so a
        // count of one also shows that the open dialog, unlike the save dialog, is not shown a
        // second time.
        requests.clear();
        ShowOpenFileDialog(c.initial, "", false, false);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].folder, c.folder) << c.initial;
        EXPECT_EQ(requests[0].fileName, c.fileName) << c.initial;
        EXPECT_FALSE(requests[0].save);
        EXPECT_EQ(requests[0].title, "Enter File Name");
    }
}

TEST_F(FileDialogTest, OpenDialogFilterOwnerAndResult) {
    int place = 0;
    auto* window = reinterpret_cast<QWidget*>(&place);  // only its identity is compared
    // The owner is a global that serves one dialog. The call passes it on and resets it to null,
    // so the next dialog has no owner unless it is set again.
    gDialogOwner() = window;
    answer = {"/d/a.tif", "/d/b.tif"};
    // The leading "!" is dropped from the filter before it reaches the provider.
    EXPECT_EQ(ShowOpenFileDialog(dir, "!Images (*.tif)|*.tif|", false, true), "\"/d/a.tif\" \"/d/b.tif\" ");
    EXPECT_EQ(requests.back().filter, "Images (*.tif)|*.tif|");
    EXPECT_TRUE(requests.back().multiSelect);
    EXPECT_EQ(requests.back().owner, window);
    EXPECT_EQ(gDialogOwner(), nullptr);

    // The provider still answers with two paths, but without multiple selection just the first is
    // returned, unquoted.
    EXPECT_EQ(ShowOpenFileDialog(dir, "", false, false), "/d/a.tif");
    EXPECT_EQ(requests.back().filter, "All Files (*.*)|*.*|");
    EXPECT_EQ(requests.back().owner, nullptr);

    answer = {"/d/one.tif"};
    EXPECT_EQ(OpenFileDialogForExt(dir, "*.tif", false, true), "/d/one.tif");
    EXPECT_EQ(requests.back().filter, "Files (*.tif) |*.tif|All Files (*.*)|*.*|");
    // The length 13 covers the eight characters of the path, the NUL and "junk". The result has to
    // end at the NUL.
    answer = {std::string("/d/x.tif\0junk", 13)};
    EXPECT_EQ(ShowOpenFileDialog(dir, "", false, false), "/d/x.tif");
}

TEST_F(FileDialogTest, FailedOrMissingDialogGivesEmptyText) {
    answer = {};
    EXPECT_EQ(ShowOpenFileDialog(dir, "", true, true), "");  // cancelled: nothing shown
    EXPECT_TRUE(Shown().empty());

    fail = true;
    // The third argument decides whether an error is shown. Either way the caller gets empty text,
    // the same as after a cancel.
    EXPECT_EQ(ShowOpenFileDialog(dir, "", false, false), "");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(ShowOpenFileDialog(dir, "", true, false), "");
    ASSERT_EQ(Shown().size(), 1u);
    // The box holds the bare description, without the "Error :" prefix that CreateFolderPath puts
    // in front.
    EXPECT_EQ(Shown()[0], "no dialog today");

    // Without a provider there is no dialog to ask, and the result is empty text again. TearDown
    // reinstalls the former provider afterwards.
    SetFileDialogProvider(nullptr);
    EXPECT_EQ(ShowSaveFileDialog(dir + "/x.svp", "", "svp", true), "");
}

TEST_F(FileDialogTest, SaveDialogProposesNameAndRetriesFromDocuments) {
    answer = {dir + "/out.svp"};
    // The path ends with a slash, so it is a folder without a file name. The request carries the
    // folder without that slash and "*.*" as the proposed name.
    EXPECT_EQ(SaveFileDialogForExt(dir + "/", "svp", "svp", false), dir + "/out.svp");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].folder, dir);
    EXPECT_EQ(requests[0].fileName, "*.*");
    EXPECT_EQ(requests[0].defaultExtension, "svp");
    EXPECT_EQ(requests[0].filter, "Files (*.svp)|*.svp|All Files (*.*)|*.*|");

    // A dialog that returns nothing at once did not open: it is shown once more from the documents folder.
    requests.clear();
    answer = {};
    // The first request passes the odd name on unchanged. The second drops it and proposes
    // "*.svp", built from the default extension, in case the name or folder kept the dialog from
    // opening.
    EXPECT_EQ(ShowSaveFileDialog(dir + "/bad<name>.svp", "", "svp", false), "");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].fileName, "bad<name>.svp");
    EXPECT_EQ(requests[1].folder, GetMyDocumentsFolder());
    EXPECT_EQ(requests[1].fileName, "*.svp");
}

}  // namespace
}  // namespace sv
