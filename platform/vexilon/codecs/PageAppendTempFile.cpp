/*
 * Replaces a file's whole content through a temporary file renamed over it. The constructor
 * settles the real target and creates the temporary file, the caller writes that file and closes
 * it, then Commit sets the permissions and renames. Until the rename succeeds the destructor
 * deletes the temporary file, so an early exit by exception leaves the target as it was.
 */
#include "platform/vexilon/codecs/PageAppendTempFile.h"

#include "foundation/SvError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace sv::vx {

namespace fs = std::filesystem;

namespace {

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string target) : target_(std::move(target)) {
    // Replace the file a link points to, not the link.
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
        const fs::path resolved = fs::canonical(target_, ec);
        if (!ec) target_ = resolved.string();
    }
    const fs::path t(target_);
    fs::path folder = t.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + t.filename().string() + ".XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    // mkstemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    buf.push_back('\0');
    const int fd = ::mkstemp(buf.data());
    if (fd < 0) {
        RaiseError(err::kGeneral, kWriterErrorSource,
                   "Cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno));
    }
    ::close(fd);
    temp_ = buf.data();
}

ReplacingFile::~ReplacingFile() {
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void ReplacingFile::Commit() {
    struct stat st {};
    // An existing target's permission bits are kept; a new file under umask 022 gets 0666 & ~022 =
    // 0644.
    const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    ::chmod(temp_.c_str(), mode);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        RaiseError(err::kGeneral, kWriterErrorSource,
                   "Cannot replace " + target_ + ": " + std::strerror(errno));
    }
    committed_ = true;
}

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ReplacingFile file(path);
    {
        std::ofstream out(file.TempPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The flush above brings out write errors while the target is still untouched; leaving the
        // block closes the stream before the rename.
        if (!out) RaiseError(err::kGeneral, kWriterErrorSource, "Cannot write " + path);
    }
    file.Commit();
}

}  // namespace sv::vx
