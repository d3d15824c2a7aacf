// The plan of a pass's documents phase: the groups its walk made (each output document or
// exception group, its pages in document order), in the order they are written, and the input
// files a stopped pass leaves to the next run. Its text goes into the session journal before the
// first document is written, so that a repair writes from it what the pass had not written yet.
#pragma once

#include "foundation/UtilXmlAPI.h"
#include "processing/clsGroupBc.h"

#include <memory>
#include <string>
#include <vector>

namespace sv {

struct DocumentsPlan {
    std::vector<std::unique_ptr<clsGroupBc>> groups;
    // Input files of the pass that get nothing written and stay for the next run: their pages
    // were read, but they come after a file whose reading was stopped, or documents of theirs go
    // on into such a file.
    std::vector<pugi::xml_node> leftForNextRun;
};

// The groups as text, each page by its page reference.
std::string DocumentsPlanText(const DocumentsPlan& plan);

// The plan the text holds, its pages those of the current pass of the results document. Raises
// error 1 (source "CreatingDocuments") when the text is no plan or names a page the pass does not
// hold.
DocumentsPlan ReadDocumentsPlan(const XmlDoc& results, const std::string& text);

}  // namespace sv
