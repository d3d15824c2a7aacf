#include "MacroFixture.h"

#include <fstream>

namespace sv::test {

std::string TempFolder::File(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

}  // namespace sv::test
