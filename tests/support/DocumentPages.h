// What the documents of a job hold, page by page, told by the input pages they equal pixel for
// pixel, and whether an output pages report names each of those pages where it is: the checks of
// the tests that stop or kill a job and run it again.
#pragma once

#include "platform/vexilon/Raster.h"

#include <map>
#include <string>
#include <vector>

namespace sv::test {

// The drawings of the input pages, by name ("<input file name>#<page>").
using PageDrawings = std::map<std::string, vx::Raster>;

// The pages of every image file below the folder (by its path relative to the folder), each as
// the name of the input page it equals ("?" for a page that equals none).
std::map<std::string, std::vector<std::string>> PagesBelow(const std::string& folder, const PageDrawings& drawn);

// What is wrong with an output pages report (a CSV file whose rows hold the document page first,
// the input file third and its page fourth) against `documents` (PagesBelow of the output folder
// `out`): a row whose document page does not hold the input page it names, a page named twice, an
// input page in two rows, a document page in no row. Empty when each row names the page that is
// there, and each page once.
std::vector<std::string> PagesReportFaults(const std::string& report, const std::string& out,
                                           const std::map<std::string, std::vector<std::string>>& documents);

}  // namespace sv::test
