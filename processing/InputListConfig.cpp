/*
 * Builds an XML list configuration as text from the input settings: subfolders, file masks,
 * minimum age and page filter. The small functions at the end return fixed values for reports and
 * documents.
 */
#include "processing/InputListConfig.h"

#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"

namespace sv {

std::string BuildItemsListConfig(const std::string& pageFilter, const InputSettings& input, bool continuousRun) {
    const XmlDoc doc = NewXmlDocument("VxItemsListConfig");
    pugi::xml_node root = doc->document_element();
    SetAttribute(root, "name", "std");
    AddTextElement(root, "SubDirLevels", input.subfolders ? "0" : "1");
    // Each chosen type adds an IncludeFiles element of its own, so PDF and TIFF together give two,
    // ahead of the one for the custom mask.
    if (input.pdf) AddTextElement(root, "IncludeFiles", "*.pdf");
    if (input.tiff) AddTextElement(root, "IncludeFiles", "*.tif;*.tiff");
    if (input.jpeg) AddTextElement(root, "IncludeFiles", "*.jpg;*.jpeg");
    AddTextElement(root, "IncludeFiles", TrimBlanks(input.includeMask));
    AddTextElement(root, "ExcludeFiles", TrimBlanks(input.excludeMask));
    // A monitoring run leaves files changed within the monitor age (minutes) for a later pass.
    if (continuousRun && input.monitorAgeMinutes != 0) AddTextElement(root, "MinAge", input.monitorAge);
    // A filter of 1+ is written as ;1+, and an empty filter adds no element.
    if (!pageFilter.empty()) AddTextElement(root, "PageFilters", ";" + pageFilter);
    const pugi::xml_node flags = root.append_child("InfoFlags");
    for (const char* name : {"TiffInfo", "FileInfo", "IclInfo", "IclItemInfo", "IclImageInfo", "TimeInfo"}) {
        SetAttribute(flags, name, "0");
    }
    return XmlText(doc);
}

std::string GetReportPageFilter() { return "1+"; }
std::string GetDocumentPageFilter() { return "1+"; }
std::int32_t GetReportMaxBarcodes() { return 0; }

}  // namespace sv
