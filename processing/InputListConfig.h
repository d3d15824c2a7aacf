// The input lister's configuration made from the project's Input settings (sub-folders, file
// types, include and exclude masks, the page filter), and the page filters and barcode limit the
// session engine chooses by processing mode. Pure functions: safe from any thread.
#pragma once

#include "sessioncore/ProjectSettings.h"

#include <cstdint>
#include <string>

namespace sv {

// The XML text (declaration included) of a `VxItemsListConfig` document for the Input settings
// and the page filter (may be empty): SubDirLevels, IncludeFiles for each file type
// and the include mask, ExcludeFiles, MinAge (Input\\MonitorAge in a monitoring run), PageFilters and
// InfoFlags.
std::string BuildItemsListConfig(const std::string& pageFilter, const InputSettings& input, bool continuousRun);

// "1+": every page, the page filter in Barcode Reporting and in the document modes.
std::string GetReportPageFilter();
std::string GetDocumentPageFilter();

// 0: no limit on the barcodes read per page in Barcode Reporting.
std::int32_t GetReportMaxBarcodes();

}  // namespace sv
