#include "engine/SkippedInputs.h"

#include "foundation/UtilStrings.h"

#include <filesystem>
#include <system_error>

namespace sv {

namespace {

namespace fs = std::filesystem;

struct InputType {
    bool on;
    const char* name;
    std::vector<const char*> extensions;
    int skipped = 0;
};

std::string Normal(const fs::path& path) {
    return path.lexically_normal().string();
}

template <class Iterator>
void CountSkipped(Iterator entries, const std::set<std::string>& listed, std::vector<InputType>& types) {
    std::error_code error;
    for (auto it = entries; it != Iterator(); it.increment(error)) {
        if (error) break;
        if (!it->is_regular_file(error)) continue;
        const std::string extension = ToLowerAscii(it->path().extension().string());
        for (InputType& type : types) {
            for (const char* wanted : type.extensions) {
                if (extension == wanted && listed.count(Normal(it->path())) == 0) ++type.skipped;
            }
        }
    }
}

}  // namespace

std::vector<std::string> SkippedInputTypes(const std::string& folder, const std::set<std::string>& listed,
                                           const InputSettings& input) {
    std::vector<InputType> off;
    for (const InputType& type : {InputType{input.pdf, "PDF", {".pdf"}}, InputType{input.tiff, "TIFF", {".tif", ".tiff"}},
                                  InputType{input.jpeg, "JPEG", {".jpg", ".jpeg"}}}) {
        if (!type.on) off.push_back(type);
    }
    if (off.empty()) return {};
    std::set<std::string> normalListed;
    for (const std::string& path : listed) normalListed.insert(Normal(path));
    std::error_code error;
    if (input.subfolders) {
        CountSkipped(fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error),
                     normalListed, off);
    } else {
        CountSkipped(fs::directory_iterator(folder, error), normalListed, off);
    }
    std::vector<std::string> lines;
    for (const InputType& type : off) {
        if (type.skipped == 0) continue;
        lines.push_back(std::to_string(type.skipped) + (type.skipped == 1 ? " file" : " files") + " skipped: " +
                        type.name + " input is off");
    }
    return lines;
}

}  // namespace sv
