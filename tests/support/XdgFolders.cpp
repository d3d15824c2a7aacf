/*
 * Builds the folders once, points the XDG environment variables at them, and swaps the data folder
 * around each test through a Google Test listener. The public functions and the listener share one
 * static Owned object, so the current data path has a single home.
 */
#include "tests/support/XdgFolders.h"

#include "tests/support/TempDir.h"

#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sv::test {

namespace {

struct Owned {
    TempDir root;
    XdgFolders folders;
    std::string sharedData;  // the data folder between tests

    Owned() {
        namespace fs = std::filesystem;
        folders = {root.Folder("config"), root.Folder("data"), root.Folder("cache"), root.Folder("runtime")};
        sharedData = folders.data;
        // Replace, not add, so that group and other bits left by the umask go and the mode becomes
        // 0700.
        fs::permissions(folders.runtime, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_CONFIG_HOME", folders.config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", folders.data.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", folders.cache.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folders.runtime.c_str(), 1);
    }

    void UseData(const std::string& folder) {
        folders.data = folder;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
};

Owned& Folders() {
    static Owned owned;  // one set of folders per test program
    return owned;
}

class DataFolderPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        Owned& owned = Folders();
        // The count gives data-1, data-2 and so on, so no test meets an earlier test's folder.
        owned.UseData(owned.root.Folder("data-" + std::to_string(++count_)));
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        Owned& owned = Folders();
        // Copied because UseData overwrites folders.data in the next step.
        const std::string used = owned.folders.data;
        owned.UseData(owned.sharedData);
        std::error_code ignored;
        std::filesystem::remove_all(used, ignored);
    }

private:
    int count_ = 0;
};

}  // namespace

const XdgFolders& UseTestXdgFolders() {
    Owned& owned = Folders();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(owned.folders.config));
    return owned.folders;
}

void GiveEachTestItsOwnDataFolder() {
    // Builds the folders now; Google Test takes ownership of the listener appended next.
    Folders();
    ::testing::UnitTest::GetInstance()->listeners().Append(new DataFolderPerTest);
}

}  // namespace sv::test
