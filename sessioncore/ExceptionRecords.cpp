/*
 * Records problems in the session's XML and reports them. AddException appends the element first,
 * then adds the line built by ExceptionLine to the command-line errors and raises the status
 * event, so the record exists even when the other two are skipped.
 */
#include "sessioncore/ExceptionRecords.h"

#include "sessioncore/InputFileProblems.h"
#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/PageReference.h"
#include "foundation/XmlDomChecks.h"

#include <cctype>

namespace sv {

namespace {

// The text without the mentions of the file (and of its page) that the line already begins with:
// "<file>[ page <n>]" with the ": " before or after it.
std::string WithoutFile(const std::string& text, const std::string& file, const std::string& page) {
    // Expects a file name that is not empty, since an empty one would be found at the same place
    // without end.
    std::string out = text;
    const std::string ofPage = " page " + page;
    for (std::size_t at = out.find(file); at != std::string::npos; at = out.find(file, at)) {
        std::size_t from = at, to = at + file.size();
        // The digit check keeps page 1 from matching the start of " page 12", which would leave a
        // stray "2" in the text.
        if (!page.empty() && out.compare(to, ofPage.size(), ofPage) == 0 &&
            (to + ofPage.size() == out.size() || !std::isdigit(static_cast<unsigned char>(out[to + ofPage.size()])))) {
            to += ofPage.size();
        }
        // One separator goes with the mention: "Cannot read: a.tif" becomes "Cannot read", and
        // "a.tif: Cannot read" becomes the same.
        if (from >= 2 && out.compare(from - 2, 2, ": ") == 0) from -= 2;
        else if (out.compare(to, 2, ": ") == 0) to += 2;
        out.erase(from, to - from);
        at = from;
    }
    const std::size_t first = out.find_first_not_of(" :");
    // A text that was nothing but the file's name is returned whole, so the line does not end up
    // without a message.
    return first == std::string::npos ? text : out.substr(first);
}

}  // namespace

std::string ExceptionLine(pugi::xml_node node, const std::string& text) {
    const std::string path = node.attribute("path").value();
    if (path.empty()) return text + " in " + node.name();
    const std::string file = StripPageQuery(path);
    const std::string page = GetPageNumberText(path);
    return file + (page.empty() ? "" : " page " + page) + ": " + WithoutFile(text, file, page);
}

pugi::xml_node AddException(RunState& runState, pugi::xml_node node, const std::string& source, const std::string& text,
                            const std::string& status) {
    if (text.empty()) return {};
    pugi::xml_node exception = xml::AppendElement(node, "Exception");
    // Set as it is: an exception text "X" is a real text here.
    exception.text().set(text.c_str());
    SetAttribute(exception, "status", status);
    SetAttribute(exception, "source", source);

    const std::string file = StripPageQuery(node.attribute("path").value());
    // The element is returned here without a line or event when this problem of the file was
    // already told. A node without a path is not checked and is reported each time.
    if (!file.empty() && runState.gLastingProblems().SaidAlready(file, KeptForRecord(source, text))) return exception;
    runState.AddCommandLineError(ExceptionLine(node, text));
    RaiseNewException(runState, text);
    return exception;
}

bool HoldsException(pugi::xml_node node, const std::string& text) {
    for (const pugi::xml_node exception : node.children("Exception")) {
        // The match is exact, including case and spaces.
        if (text == exception.text().get()) return true;
    }
    return false;
}

pugi::xml_node AddExceptionFromErr(RunState& runState, pugi::xml_node node, const std::string& source, const SvError& error,
                                   const std::string& status) {
    return AddException(runState, node, source, error.description(), status);
}

bool ReadingStopped(pugi::xml_node image) {
    return static_cast<bool>(image.find_child_by_attribute("Exception", "status", kReadingStoppedStatus));
}

}  // namespace sv
