/*
 * Writes reader configurations and reading runs into the session document and removes them again.
 * PrepareTestFromObject derives an id from a configuration's content, so equal configurations
 * share one definition; AddResultsNode stamps the cursor's testId on each run, which ties the two
 * together. The removal functions follow the same id from a definition to its results.
 */
#include "sessioncore/ResultsElements.h"

#include "sessioncore/RunState.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "foundation/SvError.h"
#include "foundation/UtilMd5.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlDomChecks.h"
#include "platform/automation/VxTypeLib.h"

namespace sv {

namespace {

// Every `TestDefinition` child of the node whose attribute has the value.
std::vector<pugi::xml_node> TestDefinitionsWith(pugi::xml_node node, const char* attribute, const std::string& value) {
    // Callers get a finished list, so PurgeTestDefinitions can remove nodes while walking it. A
    // missing attribute reads as "", so an empty value also matches elements without the
    // attribute.
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node def : node.children("TestDefinition"))
        if (value == def.attribute(attribute).value()) found.push_back(def);
    return found;
}

}  // namespace

pugi::xml_node AddResultsNode(RunState& runState, pugi::xml_node imageElement, const std::string& type) {
    pugi::xml_node results = xml::AppendElement(imageElement, "Results");
    runState.Cursor().resultsNode = results;
    SetAttribute(results, "type", type);
    SetAttribute(results, "time", NowGeneralDateText());
    // The id comes from the cursor, so testId must be set before this call.
    SetAttribute(results, "id", runState.Cursor().testId);
    return results;
}

std::string PrepareTestFromObject(RunState& runState, const automation::Variant& reader, pugi::xml_node sessionElement, bool remove,
                                  pugi::xml_node options) {
    try {
        xml::RequireNode(sessionElement);
        // Built apart, so a failure leaves the session element as it was.
        pugi::xml_document scratch;
        pugi::xml_node definition = scratch.append_child("TestDefinition");
        std::string text = automation::ObjectPropertiesToXml(reader, definition);
        if (options) {
            // Each option is copied and then removed from its old parent, which brings the next
            // one to the front and ends the loop. Its text joins the hashed text, so readers that
            // differ only in the text of their options get different ids.
            while (pugi::xml_node option = options.first_child()) {
                text += NodeTextContent(pugi::xpath_node(option));
                definition.append_copy(option);
                options.remove_child(option);
            }
        }
        const std::string id = Md5OfString(text);
        SetAttribute(definition, "id", id);

        if (TestDefinitionsWith(sessionElement, "id", id).empty()) {
            sessionElement.append_copy(definition);
        } else if (remove) {
            RemoveResultsById(sessionElement, id);
        }
        return id;
    } catch (...) {
        const SvError error = CurrentErrorAsSvError();
        try {
            AddExceptionFromErr(runState, sessionElement, "PrepareTestFromObject", error);
        } catch (...) {
            // No session element to record it under: the reading goes on without an id.
        }
        return {};
    }
}

void RemoveResultsById(pugi::xml_node node, const std::string& id) {
    // The leading "//" starts at the document root, so results outside the given node are found
    // too.
    const pugi::xpath_node_set results = SelectNodes(node, "//Results");
    for (const pugi::xpath_node& selected : results) {
        pugi::xml_node element = selected.node();
        if (id == element.attribute("id").value()) element.parent().remove_child(element);
    }
}

void PurgeTestDefinitions(pugi::xml_node node, const std::string& type) {
    for (pugi::xml_node definition : TestDefinitionsWith(node, "type", type)) {
        // The id must be read before the definition is removed, as its attributes go with it.
        RemoveResultsById(node, definition.attribute("id").value());
        node.remove_child(definition);
    }
}

std::string TrimSpaces(const std::string& value) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // For "  A1 " the first kept position is 2 and the last is 3, so 3 - 2 + 1 = 2 characters
    // remain.
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

}  // namespace sv
