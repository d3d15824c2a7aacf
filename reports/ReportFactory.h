// The runner of a report type, as the Reports panel creates report controls by type: "$RLOG",
// "$RSES", "$RBCV", "$RIMP" and "$RDOC" (also written "<$RLOG>" ...). Any thread.
#pragma once

#include "reports/ReportRunner.h"

#include <memory>
#include <string_view>

namespace sv {

// A new runner with its defaults; nullptr for a code that names no report type.
std::unique_ptr<ReportRunner> CreateReportRunner(std::string_view typeCode);

// The type codes in the order of the Add menu; the pages reports only for document processing.
std::vector<std::string> ReportTypeCodes(bool documentProcessing);

}  // namespace sv
