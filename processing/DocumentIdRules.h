// The Document ID rules of the documents phase: from what a page carries and where the walk is,
// whether the page starts a document, joins the open group, is kept as a Folder ID page of its
// own, or goes to an exception document (and why). Pure functions of their arguments.
#pragma once

#include "processing/InputPage.h"
#include "processing/TemplateValidation.h"

#include <cstdint>
#include <string>

namespace sv {

// True when the page carries every barcode the use names (for an unqualified use, either one).
bool CarriesBarcodes(const BarcodeUse& use, BarcodeCount count);

// True when the page carries more than one of the barcodes the use names.
bool HasSeveralBarcodes(const BarcodeUse& use, BarcodeCount count);

// The group the walk of an input file would add the next page to.
enum class OpenGroup { None, Document, Exception };

// What the rules decide from.
struct DocumentIdFacts {
    std::int32_t profile = 0;  // kModeRename, kModeSeparate, kModeSeparateCont or kModeAssemble
    // File mode "Folder ID page" with a folder part named by barcodes: the Document ID page is
    // found relative to the Folder ID page.
    bool countedFromFolderId = false;
    bool newFolderId = false;              // the page starts a folder (it is a Folder ID page)
    std::int32_t pageNumber = 0;           // the page's number in its input file
    std::int32_t folderIdPageNumber = 0;   // the number of the file's last Folder ID page; 0 none
    OpenGroup open = OpenGroup::None;
    BarcodeUse nameUse;                    // the barcodes the document's file name uses
    BarcodeCount barcodes;                 // the barcodes the page carries
};

enum class PageStep {
    JoinOpenGroup,     // the page goes into the open group (an exception group when none is open)
    StartDocument,     // the page is a Document ID page: it starts a document
    KeepFolderIdPage,  // a Folder ID page that starts no document
    Refuse,            // the page goes to an exception document with the text
};

struct DocumentIdDecision {
    PageStep step = PageStep::JoinOpenGroup;
    std::string exception;  // for Refuse: why

    bool operator==(const DocumentIdDecision&) const = default;
};

DocumentIdDecision DecideDocumentId(const DocumentIdFacts& facts);

}  // namespace sv
