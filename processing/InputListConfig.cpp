#include "processing/InputListConfig.h"

#include "foundation/UtilStrings.h"
#include "foundation/UtilXmlAPI.h"

namespace sv {

std::string BuildItemsListConfig(const std::string& pageFilter, const clsXmlSettings& settings, bool continuousRun) {
    const XmlDoc doc = NewXmlDocument("VxItemsListConfig");
    pugi::xml_node root = doc->document_element();
    SetAttribute(root, "name", "std");
    AddTextElement(root, "SubDirLevels", settings.GetInteger("Input\\Subfolders", 0) != 0 ? "0" : "1");
    if (settings.GetInteger("Input\\Pdf", 0) != 0) AddTextElement(root, "IncludeFiles", "*.pdf");
    if (settings.GetInteger("Input\\Tiff", 0) != 0) AddTextElement(root, "IncludeFiles", "*.tif;*.tiff");
    if (settings.GetInteger("Input\\Jpeg", 0) != 0) AddTextElement(root, "IncludeFiles", "*.jpg;*.jpeg");
    AddTextElement(root, "IncludeFiles", TrimBlanks(settings.GetString("Input\\IncludeMask", "")));
    AddTextElement(root, "ExcludeFiles", TrimBlanks(settings.GetString("Input\\ExcludeMask", "")));
    // A monitoring run leaves files changed within the monitor age (minutes) for a later pass.
    if (continuousRun && settings.GetInteger("Input\\MonitorAge", 0) != 0) {
        AddTextElement(root, "MinAge", settings.GetString("Input\\MonitorAge", ""));
    }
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
