/*
 * Turns the failures a ReplacingFile keeps into raised errors, around a write of whole contents.
 */
#include "platform/vexilon/codecs/ReplaceFile.h"

#include "platform/vexilon/VxError.h"

#include <string_view>

namespace sv::vx {

void RequireNoFailure(const ReplacingFile& file) {
    if (!file.Ok()) RaiseVxError(file.ErrorText());
}

void CommitReplacingFile(ReplacingFile& file) {
    if (!file.Commit()) RaiseVxError(file.ErrorText());
}

void WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    ReplacingFile file(path);
    // Checked before the write, so a temporary file that could not be made raises first.
    RequireNoFailure(file);
    file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    CommitReplacingFile(file);
}

}  // namespace sv::vx
