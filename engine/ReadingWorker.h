// The program's reading-worker mode: a child process that reads the pages its parent's page
// processor hands it over a socket (ReadingWorkerPool), with the same readers, scripts, settings
// and flags as the parent's processor, and sends back each page's `image` element with its
// results, the error lines and whether and how long it was read.
#pragma once

#include <string>

namespace sv {

class RunState;
class clsProcBarcode;

// What every worker receives first: the project, the processor's flags, readers and scripts.
std::string ReadingWorkerSetup(const RunState& run, const clsProcBarcode& proc);

// Serves the parent on kReadingWorkerFd until it closes the socket; the process's exit code.
int RunReadingWorker();

}  // namespace sv
