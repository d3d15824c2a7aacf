#include "sessioncore/ResultsElements.h"

#include "sessioncore/RunState.h"
#include "sessioncore/ExceptionRecords.h"
#include "sessioncore/NumberFormat.h"
#include "foundation/SvError.h"
#include "foundation/UtilMd5.h"
#include "foundation/UtilStrings.h"
#include "foundation/XmlDomChecks.h"
#include "platform/automation/VxTypeLib.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"

namespace sv {

namespace {

constexpr const char* kReadingSource = "BarcodeReading";

// The member name of a value of one of the component's enumerations, without its prefix.
std::string EnumText(const char* enumName, std::int32_t value, const std::string& prefix) {
    return RemoveAll(automation::GetTypeLibEnumNames(*vx::VexilonTypeLib(), enumName, value, false), prefix);
}

// True when the text, as the text of an element, comes back unchanged from a saved document
// (a CR, for one, comes back as a line feed).
bool ReadsBackUnchanged(const std::string& text) {
    pugi::xml_document scratch;
    scratch.append_child("temp").text().set(text.c_str());
    const XmlDoc back = OpenXml(XmlText(scratch.document_element()));
    return back && GetNodeTypedValue(back->document_element()) == text;
}

IProcessingServices& RequireProcessing(RunState& runState) {
    IProcessingServices* processing = runState.gEngineServices().processing;
    if (processing == nullptr) RaiseError(err::kGeneral, kReadingSource, "No processing services for barcode values");
    return *processing;
}

// Every `TestDefinition` child of the node whose attribute has the value.
std::vector<pugi::xml_node> TestDefinitionsWith(pugi::xml_node node, const char* attribute, const std::string& value) {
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
    SetAttribute(results, "id", runState.Cursor().testId);
    return results;
}

pugi::xml_node AddBarcodeNode(RunState& runState, const vx::BarcodeResult& barcode, std::int32_t index) {
    IProcessingServices& processing = RequireProcessing(runState);
    const vx::BarcodeHit hit = barcode.Hit();
    pugi::xml_node element = xml::AppendElement(runState.Cursor().resultsNode, "Barcode");
    SetAttribute(element, "index", std::to_string(index));
    SetAttribute(element, "l", std::to_string(hit.rect.left));
    SetAttribute(element, "t", std::to_string(hit.rect.top));
    SetAttribute(element, "r", std::to_string(hit.rect.right));
    SetAttribute(element, "b", std::to_string(hit.rect.bottom));
    SetAttribute(element, "type", EnumText(vx::kBarcodeTypeEnum, hit.type, "vxb"));
    SetAttribute(element, "length", std::to_string(vx::Utf8Length(hit.text)));
    SetAttribute(element, "rotation", EnumText(vx::kRotationEnum, hit.rotation, "vxbRot"));
    SetAttribute(element, "enc", EnumText(vx::kEncodingEnum, hit.encoding, "ebe"));
    if (hit.moduleSize > 0) SetAttribute(element, "modPix", FormatNumberPattern(hit.moduleSize, "0.00"));

    if (processing.IsPlainText(hit.text) && ReadsBackUnchanged(TrimSpaces(hit.text))) {
        SetAttribute(element, "format", "Ascii");
        element.text().set(hit.text.c_str());
        return element;
    }
    SetBinBase64Value(element, hit.data);
    SetAttribute(element, "format", "Base64");
    IPreferences* preferences = runState.gEngineServices().preferences;
    const int listCode = preferences != nullptr ? preferences->BinDataListCode() : 0;
    SetAttribute(element, "text", processing.ConvertBarcodeValue(element, processing.GetBinDataFormat(listCode), "?"));
    return element;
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
    const pugi::xpath_node_set results = SelectNodes(node, "//Results");
    for (const pugi::xpath_node& selected : results) {
        pugi::xml_node element = selected.node();
        if (id == element.attribute("id").value()) element.parent().remove_child(element);
    }
}

void PurgeTestDefinitions(pugi::xml_node node, const std::string& type) {
    for (pugi::xml_node definition : TestDefinitionsWith(node, "type", type)) {
        RemoveResultsById(node, definition.attribute("id").value());
        node.remove_child(definition);
    }
}

std::string TrimSpaces(const std::string& value) {
    const std::size_t first = value.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

}  // namespace sv
