// Replacing a file safely: the new content is written to a unique temporary file
// in the target's folder and renamed over the target only when complete, so a
// failure never loses or half-writes the existing file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv::vx {

class ReplacingFile {
public:
    // Creates the temporary file (mode 0600 while being written). Throws SvError
    // when the folder cannot take it.
    explicit ReplacingFile(std::string target);
    ~ReplacingFile();  // removes the temporary file unless committed

    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Gives the temporary file the target's permissions (or the usual ones for a
    // new file) and renames it over the target.
    void Commit();

private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

// Writes the bytes as the whole new content of path, through a ReplacingFile.
void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The error source of the writers' SvErrors.
inline constexpr const char* kWriterErrorSource = "Vexilon";

}  // namespace sv::vx
