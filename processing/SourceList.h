// The input source list: adding a path to the Input panel's source list, and a prefix test of the
// settings. Splitting list texts into paths and the documents folder macro are in
// foundation/PathLists.h, included here for the callers of both.
// Pure functions apart from the source list, which belongs to the user-interface thread.
#pragma once

#include "foundation/PathLists.h"

#include <string>
#include <string_view>
#include <vector>

namespace sv {

class RunState;

// The source list text of the Input panel (setting Input\Source): paths separated by blanks,
// each in double quotes when it holds blanks. The Input panel model implements it.
class IInputSourceText {
public:
    virtual ~IInputSourceText() = default;
    virtual std::string GetSourceText() = 0;
    virtual void SetSourceText(const std::string& text) = 0;
};

// Adds the path, in double quotes, to the source list (a list that does not begin with a double
// quote is put in double quotes first) and returns the list read back. While a session runs
// nothing changes: gLastError becomes "Session in progress. Can not add source." and the
// current list is returned.
std::string AddSourcePath(RunState& runState, IInputSourceText& input, const std::string& path);

// Whether the text begins with the prefix (ignoreCase: both lower-cased first); false when the
// text is shorter than the prefix.
bool StartsWith(std::string_view text, std::string_view prefix, bool ignoreCase);

}  // namespace sv
