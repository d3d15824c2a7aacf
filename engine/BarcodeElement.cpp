/*
 * Turns a barcode hit into XML attributes and a value in one of two forms. Enumeration numbers
 * become names through the type library, a trial save and load decides whether the text can stand
 * as it is, and every other value goes in as Base64 of the raw bytes. The readable form of such a
 * value is made last, from the element already written.
 */
#include "engine/BarcodeElement.h"

#include "foundation/UtilStrings.h"
#include "foundation/XmlDomChecks.h"
#include "platform/automation/VxTypeLib.h"
#include "platform/vexilon/objects/BarcodeResult.h"
#include "platform/vexilon/objects/VexilonTypeLib.h"
#include "processing/BarcodeValueText.h"
#include "sessioncore/NumberFormat.h"
#include "sessioncore/ResultsElements.h"
#include "sessioncore/RunState.h"

namespace sv {

namespace {

// The member name of a value of one of the component's enumerations, without its prefix.
std::string EnumText(const char* enumName, std::int32_t value, const std::string& prefix) {
    return RemoveAll(automation::GetTypeLibEnumNames(*vx::VexilonTypeLib(), enumName, value, false), prefix);
}

// True when the text, as the text of an element, comes back unchanged from a saved document
// (a CR, for one, comes back as a line feed).
bool ReadsBackUnchanged(const std::string& text) {
    pugi::xml_document scratch;
    // Serialising and parsing again shows what a saved document would give back; when the parse
    // yields no document, the text counts as changed and the caller falls back to Base64.
    scratch.append_child("temp").text().set(text.c_str());
    const XmlDoc back = OpenXml(XmlText(scratch.document_element()));
    return back && GetNodeTypedValue(back->document_element()) == text;
}

}  // namespace

pugi::xml_node AddBarcodeNode(RunState& runState, const vx::BarcodeResult& barcode, std::int32_t index) {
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

    if (IsPlainText(hit.text) && ReadsBackUnchanged(TrimSpaces(hit.text))) {
        SetAttribute(element, "format", "Ascii");
        element.text().set(hit.text.c_str());
        return element;
    }
    // The bytes and the format go in before ConvertBarcodeValue runs, because it is handed the
    // element and not the hit.
    SetBinBase64Value(element, hit.data);
    SetAttribute(element, "format", "Base64");
    IPreferences* preferences = runState.gEngineServices().preferences;
    // Without a preferences object the list code 0 chooses the form.
    std::int32_t format = GetBinDataFormat(preferences != nullptr ? preferences->BinDataListCode() : 0);
    std::string dataType;
    SetAttribute(element, "text", ConvertBarcodeValue(element, format, "?", dataType));
    return element;
}

}  // namespace sv
