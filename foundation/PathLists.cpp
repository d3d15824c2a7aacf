/*
 * Makes separate paths out of one text, with the presence of a double quote deciding whether it is
 * split at all, and writes the documents folder as a macro by plain text search.
 */
#include "foundation/PathLists.h"

#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"

namespace sv {

std::vector<std::string> SplitFileList(std::string_view text) {
    std::vector<std::string> paths;
    if (text.find('"') == std::string_view::npos) {
        if (!IsBlank(text)) paths.emplace_back(text);
        return paths;
    }
    for (const std::string& arg : SplitArgumentText(text)) {
        std::string path = StripEnclosingQuotes(arg);
        if (!path.empty() && path.front() != '-') paths.push_back(std::move(path));
    }
    return paths;
}

std::vector<std::string> SplitPathList(std::string_view text) { return SplitFileList(text); }

std::string ReplaceMyDocumentsPath(const std::string& text) {
    const std::string documents = GetMyDocumentsFolder();
    // An empty search text would be found at every position without moving `from` on, and the loop
    // below would never end.
    if (documents.empty()) return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(documents); at != std::string::npos; at = text.find(documents, from)) {
        out.append(text, from, at - from).append("<MyDocuments>");
        from = at + documents.size();
    }
    return out.append(text, from);
}

}  // namespace sv
