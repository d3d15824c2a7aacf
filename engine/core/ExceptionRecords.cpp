/*
 * Records an error as an Exception element below a results node and hands the same error on to the
 * command-line error text and to RaiseNewException, so one call serves all three.
 */
#include "engine/core/ExceptionRecords.h"

#include "engine/core/RunState.h"
#include "engine/core/StatusEvents.h"
#include "foundation/PageReference.h"
#include "foundation/XmlDomChecks.h"

namespace sv {

pugi::xml_node AddException(pugi::xml_node node, const std::string& source, const std::string& text,
                            const std::string& status) {
    // Without a text nothing is recorded or raised, and the caller gets a null node.
    if (text.empty()) return {};
    pugi::xml_node exception = xml::AppendElement(node, "Exception");
    // Set as it is: an exception text "X" is a real text here.
    exception.text().set(text.c_str());
    SetAttribute(exception, "status", status);
    SetAttribute(exception, "source", source);

    // Text "Bad page" on a node File with path a.tif gives "Bad page in File: a.tif".
    std::string line = text + " in " + node.name();
    const std::string file = StripPageQuery(node.attribute("path").value());
    if (!file.empty()) line += ": " + file;
    AddCommandLineError(line);
    RaiseNewException(text);
    return exception;
}

pugi::xml_node AddExceptionFromErr(pugi::xml_node node, const std::string& source, const SvError& error,
                                   const std::string& status) {
    return AddException(node, source, error.description(), status);
}

}  // namespace sv
