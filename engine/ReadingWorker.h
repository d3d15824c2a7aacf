// The program's reading-worker mode: a child process that reads the pages its parent's page
// processor hands it over a socket (ReadingWorkerPool), with the same readers, scripts, settings
// and flags as the parent's processor, and sends back each page's `image` element with its
// results, the error lines and whether and how long it was read.
#pragma once

#include <chrono>
#include <string>

namespace sv {

class RunState;
class clsProcBarcode;

// How long a worker may go without answering its page, in milliseconds it spends on it but for
// the time it waits for a processor (ReadingWorkerPool), before it is taken for hanging and ended
// (its page's reading ended): twice the processor time the largest page may take with pages of
// `pageTime` (PageBudget.h), beyond which a page read within its own time never gets however busy
// the machine, while a decoder that hangs ends only its worker; 0 (no limit) when pages have no
// time limit.
int WorkerPageTimeLimit(std::chrono::nanoseconds pageTime);

// What every worker receives first: the project, the processor's flags, readers and scripts.
std::string ReadingWorkerSetup(const RunState& run, const clsProcBarcode& proc);

// Serves the parent on kReadingWorkerFd until it closes the socket; the process's exit code.
int RunReadingWorker();

}  // namespace sv
