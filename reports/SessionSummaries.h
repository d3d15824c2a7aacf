// Session summaries: a cache file beside each stored results file that holds the results
// document without its input tree, plus a `summary` element with the counts of input files,
// pages, barcodes, output documents, reports and exceptions. The sessions listing reads the
// summary instead of the whole results file, and rebuilds it when the results file was written
// again since, or when the summary is missing, unreadable or incomplete.
// One SummarySaving object serves one listing on one thread.
#pragma once

#include "foundation/UtilXmlAPI.h"

#include <string>

namespace sv {

// How one listing saves the summaries it builds. After the first save that fails (a sessions
// folder that is not writable, a full disk) no further summary of the listing is saved; the
// summaries built are still returned.
struct SummarySaving {
    double retrySeconds = 10.0;  // how long a failing save is tried again
    bool disabled = false;       // set by the first failed save
};

// The summary file of a results file: its ending ".svr.xml" (in any letter case) replaced by
// ".svr.sum.xml"; any other path gets ".sum.xml" appended. Never the results path itself.
std::string SessionSummaryPath(const std::string& resultsPath);

// The cached summary when it is valid for the results file as it is now (same path ignoring
// case, same last-write stamp, all six counts present); otherwise BuildSessionSummary's answer.
// Null when the results file does not load.
XmlDoc LoadSessionSummary(const std::string& resultsPath, SummarySaving& saving);

// Builds the summary from the results file and saves it beside it (unless saving is disabled);
// returns it whether or not the save succeeded. Null (no file touched) when the results file
// does not load.
XmlDoc BuildSessionSummary(const std::string& resultsPath, SummarySaving& saving);

}  // namespace sv
