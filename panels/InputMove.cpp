/*
 * Moves a file by giving it a second name, or a copy, at the target and only then unlinking the
 * input. At each step before the unlink the input is still in place, so a failure can be raised
 * without losing it.
 */
#include "panels/InputMove.h"

#include "foundation/SvError.h"
#include "panels/PostProcessing.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sv {

namespace {

[[noreturn]] void Fail(const std::string& text) { RaiseError(err::kGeneral, kPostProcessingSource, text); }

}  // namespace

void PlaceInputCopy(const std::string& input, const std::string& target, const BeforeRename& beforeLastStep) {
    struct stat file {}, folder {};
    if (::stat(input.c_str(), &file) != 0) Fail("File to copy does not exists: " + input);
    if (::access(target.c_str(), F_OK) == 0) Fail("File already exists: " + target);
    // Keeps the last slash: "/out/a.pdf" gives "/out/". A target without a slash gives an empty
    // folder, whose stat fails, so the copy path is taken.
    const std::string targetFolder = target.substr(0, target.rfind('/') + 1);
    // A hard link cannot cross file systems, hence the comparison of device numbers.
    if (::stat(targetFolder.c_str(), &folder) == 0 && folder.st_dev == file.st_dev) {
        if (beforeLastStep) beforeLastStep(input);
        if (::link(input.c_str(), target.c_str()) == 0) {
            SyncFolder(targetFolder);
            return;
        }
        // The name can appear after the check above; link refuses an existing name instead of
        // replacing it.
        if (errno == EEXIST) Fail("File already exists: " + target);
        // A file system without second names: a copy (its own last step told anew).
    }
    const int error = CopyToNewFile(target, input, nullptr, beforeLastStep);
    if (error == EEXIST) Fail("File already exists: " + target);
    if (error != 0) Fail("Input file could not be copied to " + target + ": " + std::strerror(error));
}

void RemoveMovedInput(const std::string& input) {
    if (::unlink(input.c_str()) != 0)
        Fail("Input file could not be removed from the input folder: " + input + ": " + std::strerror(errno));
}

void MoveInputFile(const std::string& input, const std::string& target) {
    PlaceInputCopy(input, target);
    try {
        RemoveMovedInput(input);
    } catch (const std::exception&) {
        // The input stays where it was, alone, so that a run again moves it once.
        ::unlink(target.c_str());
        // Passes on the removal error that was caught, whatever the unlink of the copy returned.
        throw;
    }
}

}  // namespace sv
