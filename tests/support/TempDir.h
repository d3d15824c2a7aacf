// Temporary folders of tests: a fresh folder under the system temporary folder, removed
// with everything in it (read-only folders included) when the object goes.
#pragma once

#include <string>

namespace sv::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `relative` inside the folder (nothing is made).
    std::string File(const std::string& relative) const { return path_ + "/" + relative; }
    // Writes a file (its folders made as needed) and returns its path.
    std::string Write(const std::string& relative, const std::string& content) const;
    // Makes a folder (and its parents) and returns its path.
    std::string Folder(const std::string& relative) const;

private:
    std::string path_;
};

// A whole file as bytes in a string; empty when it cannot be read.
std::string ReadText(const std::string& path);
// Replaces a file's content; throws std::runtime_error when it cannot be written.
void WriteText(const std::string& path, const std::string& content);

}  // namespace sv::test
