/*
 * Turns a type code into a new runner and lists the codes a menu can offer. Both functions spell
 * the codes out, so a new report type has to be added to each.
 */
#include "reports/ReportFactory.h"

#include "reports/BarcodeValueReport.h"
#include "reports/PagesReport.h"
#include "reports/SessionLogReport.h"
#include "reports/SessionReport.h"

namespace sv {

std::unique_ptr<ReportRunner> CreateReportRunner(std::string_view typeCode) {
    // The size test comes first because front() and back() need a non-empty view. "<>" leaves an
    // empty code, which ends in nullptr.
    if (typeCode.size() >= 2 && typeCode.front() == '<' && typeCode.back() == '>') {
        typeCode = typeCode.substr(1, typeCode.size() - 2);
    }
    if (typeCode == "$RLOG") return std::make_unique<SessionLogReport>();
    if (typeCode == "$RSES") return std::make_unique<SessionReport>();
    if (typeCode == "$RBCV") return std::make_unique<BarcodeValueReport>();
    if (typeCode == "$RIMP") return std::make_unique<PagesReport>(PagesReport::Kind::InputPages);
    if (typeCode == "$RDOC") return std::make_unique<PagesReport>(PagesReport::Kind::OutputPages);
    return nullptr;
}

std::vector<std::string> ReportTypeCodes(bool documentProcessing) {
    if (!documentProcessing) return {"$RLOG", "$RSES", "$RBCV"};
    return {"$RLOG", "$RSES", "$RBCV", "$RIMP", "$RDOC"};
}

}  // namespace sv
