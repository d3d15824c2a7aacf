/*
 * Makes a uniquely named folder for a test and deletes its tree on destruction, reopening folder
 * permissions first because removal needs write access to the folders. Write and Folder build
 * their paths through File and create missing parents.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace sv::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "sv-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so tmpl holds the real name from here on.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests make folders read-only; open them again so everything can go.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code ignored;
        // Permission changes follow symbolic links, so links are skipped to keep targets outside
        // the tree as they are.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& relative, const std::string& content) const {
    const fs::path path = File(relative);
    fs::create_directories(path.parent_path());
    WriteText(path.string(), content);
    return path.string();
}

std::string TempDir::Folder(const std::string& relative) const {
    fs::create_directories(File(relative));
    return File(relative);
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // The flush brings a full disk to light here; the destructor would swallow it.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace sv::test
