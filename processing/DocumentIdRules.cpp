#include "processing/DocumentIdRules.h"

#include "processing/ProcessingMode.h"

namespace sv {

bool CarriesBarcodes(const BarcodeUse& use, BarcodeCount count) {
    return (!use.primary || count.primary > 0) && (!use.secondary || count.secondary > 0) &&
           (!use.any || count.primary + count.secondary > 0);
}

bool HasSeveralBarcodes(const BarcodeUse& use, BarcodeCount count) {
    return (use.primary && count.primary > 1) || (use.secondary && count.secondary > 1) ||
           (use.any && count.primary + count.secondary > 1);
}

DocumentIdDecision DecideDocumentId(const DocumentIdFacts& facts) {
    const std::int32_t profile = facts.profile;
    const std::int32_t number = facts.pageNumber;
    // The page number at which a Document ID page is due: the first page of a file, or, counted
    // from a Folder ID page, any page of Assemble but a new Folder ID page and the page after the
    // Folder ID page of Rename. None otherwise.
    bool idPageDue = true;
    std::int32_t duePage = 1;
    if (facts.countedFromFolderId) {
        idPageDue = false;
        if (profile == kModeAssemble && !facts.newFolderId) {
            idPageDue = true;
            duePage = number;
        } else if (profile == kModeRename && number == facts.folderIdPageNumber + 1) {
            idPageDue = true;
            duePage = number;
        }
    }
    const bool atDuePage = idPageDue && number == duePage;
    const bool newDocumentExpected =
        idPageDue && (facts.open == OpenGroup::None ||
                      ((profile == kModeRename || profile == kModeSeparate) && number == duePage) ||
                      profile == kModeAssemble || (facts.open == OpenGroup::Exception && profile != kModeRename));
    const bool mayStartDocument = atDuePage || (profile != kModeRename && !facts.newFolderId);
    const bool carriesName = CarriesBarcodes(facts.nameUse, facts.barcodes);

    if (facts.nameUse.primary && facts.nameUse.secondary &&
        (facts.barcodes.primary == 0) != (facts.barcodes.secondary == 0)) {
        return {PageStep::Refuse, "Expected to have 2 barcodes, but only one is present"};
    }
    if (newDocumentExpected && !carriesName) return {PageStep::Refuse, "No barcode on expected DocumentID page"};
    if (HasSeveralBarcodes(facts.nameUse, facts.barcodes)) return {PageStep::Refuse, "Multiple barcodes on DocumentID page"};
    if (mayStartDocument && carriesName) return {PageStep::StartDocument, {}};
    if (facts.newFolderId) return {PageStep::KeepFolderIdPage, {}};
    return {PageStep::JoinOpenGroup, {}};
}

}  // namespace sv
