#include "sessioncore/ExceptionRecords.h"

#include "sessioncore/RunState.h"
#include "sessioncore/StatusEvents.h"
#include "foundation/PageReference.h"
#include "foundation/XmlDomChecks.h"

namespace sv {

std::string ExceptionLine(pugi::xml_node node, const std::string& text) {
    const std::string path = node.attribute("path").value();
    if (path.empty()) return text + " in " + node.name();
    std::string line = StripPageQuery(path);
    if (const std::string page = GetPageNumberText(path); !page.empty()) line += " page " + page;
    return line + ": " + text;
}

pugi::xml_node AddException(RunState& runState, pugi::xml_node node, const std::string& source, const std::string& text,
                            const std::string& status) {
    if (text.empty()) return {};
    pugi::xml_node exception = xml::AppendElement(node, "Exception");
    // Set as it is: an exception text "X" is a real text here.
    exception.text().set(text.c_str());
    SetAttribute(exception, "status", status);
    SetAttribute(exception, "source", source);

    runState.AddCommandLineError(ExceptionLine(node, text));
    RaiseNewException(runState, text);
    return exception;
}

pugi::xml_node AddExceptionFromErr(RunState& runState, pugi::xml_node node, const std::string& source, const SvError& error,
                                   const std::string& status) {
    return AddException(runState, node, source, error.description(), status);
}

}  // namespace sv
