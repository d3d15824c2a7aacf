/*
 * Edits the Input panel's source text through its interface, only while the run state is stopped,
 * and offers a prefix test.
 */
#include "processing/SourceList.h"

#include "sessioncore/RunState.h"
#include "foundation/UtilStrings.h"

namespace sv {

std::string AddSourcePath(RunState& runState, IInputSourceText& input, const std::string& path) {
    if (runState.gState() != SVState::stopped) {
        runState.gLastError() = "Session in progress. Can not add source.";
        return input.GetSourceText();
    }
    std::string text = TrimBlanks(input.GetSourceText());
    if (!text.empty()) {
        // A list not yet quoted is taken as one path: C:/a b plus D:/c gives "C:/a b" "D:/c".
        if (text.front() != '"') text = '"' + text + '"';
        text += ' ';
    }
    text += '"' + path + '"';
    input.SetSourceText(text);
    // Read back so that the caller gets the text the panel now holds.
    return input.GetSourceText();
}

bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
    if (text.size() < prefix.size()) return false;
    if (!ignoreCase) return text.substr(0, prefix.size()) == prefix;
    return ToLowerText(text).starts_with(ToLowerText(prefix));
}

}  // namespace sv
