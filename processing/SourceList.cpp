#include "processing/SourceList.h"

#include "engine/core/RunState.h"
#include "foundation/UtilFileSystem.h"
#include "foundation/UtilStrings.h"

namespace sv {

std::string AddSourcePath(IInputSourceText& input, const std::string& path) {
    if (gState() != SVState::stopped) {
        gLastError() = "Session in progress. Can not add source.";
        return input.GetSourceText();
    }
    std::string text = TrimBlanks(input.GetSourceText());
    if (!text.empty()) {
        if (text.front() != '"') text = '"' + text + '"';
        text += ' ';
    }
    text += '"' + path + '"';
    input.SetSourceText(text);
    return input.GetSourceText();
}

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

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
    if (text.size() < prefix.size()) return false;
    if (!ignoreCase) return text.substr(0, prefix.size()) == prefix;
    return ToLowerText(text).starts_with(ToLowerText(prefix));
}

std::string ReplaceMyDocumentsPath(const std::string& text) {
    const std::string documents = GetMyDocumentsFolder();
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
