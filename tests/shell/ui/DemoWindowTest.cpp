/*
 * Walks a folder tree and maps the relative path of each regular file to its page count, so that a
 * whole tree compares as one value.
 */
#include "tests/shell/ui/DemoWindowTest.h"

#include "platform/vexilon/codecs/PageLoader.h"

namespace sv::test {

std::map<std::string, int> FilesBelow(const std::filesystem::path& folder) {
    std::map<std::string, int> files;
    // A missing folder gives an empty map; the iterator would throw on it.
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        const bool document = extension == ".tif" || extension == ".pdf";
        files[entry.path().lexically_relative(folder).string()] = document ? vx::PageCount(entry.path().string()) : 0;
    }
    return files;
}

}  // namespace sv::test
