#include "tests/support/XdgFolders.h"

#include "tests/support/TempDir.h"

#include <QSettings>
#include <QString>

#include <cstdlib>
#include <filesystem>

namespace sv::test {

namespace {

struct Owned {
    TempDir root;
    XdgFolders folders;

    Owned() {
        namespace fs = std::filesystem;
        folders = {root.Folder("config"), root.Folder("data"), root.Folder("cache"), root.Folder("runtime")};
        fs::permissions(folders.runtime, fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_CONFIG_HOME", folders.config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", folders.data.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", folders.cache.c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", folders.runtime.c_str(), 1);
    }
};

}  // namespace

const XdgFolders& UseTestXdgFolders() {
    static Owned owned;  // one set of folders per test program
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(owned.folders.config));
    return owned.folders;
}

}  // namespace sv::test
