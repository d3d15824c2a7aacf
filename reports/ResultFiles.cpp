/*
 * Finds stored sessions by listing a folder and testing names, then opens the candidates newest
 * first until one has the expected root element. Order comes purely from the file names, not from
 * file times. A separate path reads the recorded output paths out of an already loaded results
 * document by XPath. The service class runs the same search on the sessions folder and keeps the
 * load errors.
 */
#include "reports/ResultFiles.h"

#include "sessioncore/SessionResults.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"

#include <algorithm>
#include <filesystem>

namespace sv {

namespace {

// Every file of the folder (folders left out) in name order.
std::vector<std::string> FilesOfFolder(const std::string& folder) {
    std::vector<std::string> files;
    // With an error code nothing throws: a folder that cannot be opened gives an empty list, and
    // an error on the way ends it with the files found so far.
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        files.push_back(AddBackslash(folder) + it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool IsResultsFileName(std::string_view name) {
    // The size test comes first because the subtraction would wrap on a shorter name. For
    // "a.svr.xml" it is 9 - 8 = 1, so the compare starts at the dot.
    return name.size() >= kResultsFileEnding.size() &&
           CompareNoCaseAscii(name.substr(name.size() - kResultsFileEnding.size()), kResultsFileEnding) == 0;
}

std::vector<std::string> ListResultFiles(bool newestFirst, const std::string& folder) {
    std::vector<std::string> files = FilesOfFolder(folder);
    std::erase_if(files, [](const std::string& path) { return !IsResultsFileName(path); });
    if (newestFirst) std::reverse(files.begin(), files.end());
    return files;
}

std::string FindLastResultsFile(const std::string& folder, std::vector<SvError>* skipped) {
    for (const std::string& path : ListResultFiles(true, folder)) {
        try {
            // Stored results are written whole (a new file renamed into place): no wait for a
            // half-written one.
            const XmlDoc doc = OpenXml(path, true, 0.0);
            if (doc && std::string_view(doc->document_element().name()) == kResultsRoot) return path;
        } catch (const SvError& e) {
            // Only a load error is noted here; a file that loads with another root element is
            // passed over without an entry.
            if (skipped != nullptr) skipped->push_back(e);
        }
    }
    return {};
}

std::vector<std::string> GetSessionOutputFiles(const XmlDoc& doc, std::int16_t mask, bool existingOnly) {
    std::vector<std::string> paths;
    if (!doc) return paths;
    const std::pair<std::int16_t, const char*> kinds[] = {
        {kOutputDocuments, "//document"}, {kOutputReports, "//report"}, {kOutputExceptionDocs, "//docExcept"}};
    for (const auto& [bit, xpath] : kinds) {
        // Mask 6 (4 + 2) takes documents and reports and skips exception documents; a nonzero mask
        // with none of the three bits, such as 8, selects nothing.
        if (mask != 0 && (mask & bit) == 0) continue;
        for (const pugi::xpath_node& found : SelectNodes(*doc, xpath)) {
            const std::string path = found.node().attribute("path").value();
            if (!existingOnly || IsExistingFile(path)) paths.push_back(path);
        }
    }
    return paths;
}

std::string ResultFileServices::FindLastResultsFile() {
    skipped.clear();
    // The qualifier is needed: without it the name would find this member, which takes no
    // arguments.
    return sv::FindLastResultsFile(GetSessionsFolder(), &skipped);
}

}  // namespace sv
