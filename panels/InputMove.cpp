#include "panels/InputMove.h"

#include "foundation/ReplacingFile.h"
#include "foundation/SvError.h"
#include "panels/PostProcessing.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace sv {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& text) { RaiseError(err::kGeneral, kPostProcessingSource, text); }

}  // namespace

bool SyncCopyToDisk(const std::string& copy) {
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (synced) SyncFolder(fs::path(copy).parent_path().string());
    return synced;
}

void MoveInputFile(const std::string& input, const std::string& target, const LastingCopy& sync) {
    if (::link(input.c_str(), target.c_str()) == 0) {
        if (::unlink(input.c_str()) != 0) {
            const std::error_code error(errno, std::generic_category());
            ::unlink(target.c_str());
            Fail("Input file could not be removed from the input folder: " + input + ": " + error.message());
        }
        return;
    }
    if (errno == EEXIST) Fail("File already exists: " + target);
    std::error_code error;
    if (!fs::copy_file(input, target, fs::copy_options::none, error)) {
        Fail("Input file could not be copied to " + target + ": " + error.message());
    }
    const auto inputSize = fs::file_size(input, error);
    const auto copySize = error ? 0 : fs::file_size(target, error);
    if (error || copySize != inputSize) {
        fs::remove(target, error);
        Fail("Copy of the input file is incomplete: " + target);
    }
    const auto lastWrite = fs::last_write_time(input, error);
    if (!error) fs::last_write_time(target, lastWrite, error);
    if (!sync(target)) {
        fs::remove(target, error);
        Fail("Copy of the input file could not be written to the disk: " + target);
    }
    if (!fs::remove(input, error) || error) {
        // The input stays where it was, alone, as when its link cannot be undone on one file system.
        const std::string why = error.message();
        fs::remove(target, error);
        Fail("Input file was copied to " + target + " but could not be deleted: " + why);
    }
}

}  // namespace sv
