#include "tests/support/DocumentPages.h"

#include "foundation/PageReference.h"
#include "platform/vexilon/codecs/ImageFormat.h"
#include "platform/vexilon/codecs/PageLoader.h"
#include "tests/support/Fixtures.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace sv::test {

namespace {

namespace fs = std::filesystem;

std::size_t HashOf(const vx::Raster& page) {
    const std::string_view bytes(reinterpret_cast<const char*>(page.data.data()), page.data.size());
    return std::hash<std::string_view>{}(bytes) ^ (static_cast<std::size_t>(page.width) << 20) ^
           static_cast<std::size_t>(page.height);
}

// The fields of a CSV line of quoted fields ("=" before a quoted field is dropped).
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.push_back(std::exchange(field, {}));
        else if (c != '=' || quoted) field += c;
    }
    fields.push_back(field);
    return fields;
}

}  // namespace

std::map<std::string, std::vector<std::string>> PagesBelow(const std::string& folder, const PageDrawings& drawn) {
    std::unordered_multimap<std::size_t, const PageDrawings::value_type*> byHash;
    for (const auto& page : drawn) byHash.emplace(HashOf(page.second), &page);
    std::map<std::string, std::vector<std::string>> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (!it->is_regular_file() || vx::DetectImageFormat(path).empty()) continue;
        std::vector<std::string>& pages = files[fs::relative(it->path(), folder).string()];
        const int count = vx::PageCount(path);
        for (int number = 1; number <= count; ++number) {
            const vx::Raster page = vx::LoadPage(path, number).raster;
            std::string found = "?";
            const auto [from, to] = byHash.equal_range(HashOf(page));
            for (auto match = from; match != to; ++match) {
                if (vx::test::CountDifferentPixels(page, match->second->second) != 0) continue;
                found = match->second->first;
                break;
            }
            pages.push_back(found);
        }
    }
    return files;
}

std::vector<std::string> PagesReportFaults(const std::string& report, const std::string& out,
                                           const std::map<std::string, std::vector<std::string>>& documents) {
    std::vector<std::string> faults;
    std::map<std::string, std::string> there;  // "<document>#<page>" -> the input page it holds
    for (const auto& [document, pages] : documents) {
        for (std::size_t i = 0; i < pages.size(); ++i) there[document + "#" + std::to_string(i + 1)] = pages[i];
    }
    std::set<std::string> named, sources;
    std::ifstream csv(report);
    std::string line;
    std::getline(csv, line);  // the header
    while (std::getline(csv, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::vector<std::string> fields = CsvFields(line);
        if (fields.size() < 4) {
            faults.push_back("a row of " + std::to_string(fields.size()) + " fields: " + line);
            continue;
        }
        const std::string page = fs::relative(StripPageQuery(fields[0]), out).string() + "#" +
                                 std::to_string(GetPageNumber(fields[0]));
        const std::string source = fs::path(fields[2]).filename().string() + "#" + fields[3];
        const auto held = there.find(page);
        if (held == there.end() || held->second != source)
            faults.push_back(page + " is named for " + source + " but holds " +
                             (held == there.end() ? std::string("nothing") : held->second));
        if (!named.insert(page).second) faults.push_back(page + " is named twice");
        if (!sources.insert(source).second) faults.push_back(source + " is in two rows");
    }
    for (const auto& [page, source] : there) {
        if (named.count(page) == 0) faults.push_back(page + " (" + source + ") is in no row");
    }
    return faults;
}

}  // namespace sv::test
