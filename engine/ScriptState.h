// Whether an enhancement script can carry something from one page to the next. Such a script sees
// every page of a session only when the pages are read in one process, so a session with one
// reads its pages in process instead of in reading workers.
#pragma once

#include <string>

namespace sv {

// True when the script's procedures write what outlives a run of them: a script-level variable
// (assigned, ReDim, Erase, a loop variable), an object of the script's own classes kept at script
// level (a member set or a method called), or a setting of the host's shared objects ("Proc",
// "Reader1D", "Repair", ...) other than the page copy being read ("Proc.xImage") and its
// adjustments ("Proc.xdX", ...); also a script-level variable given by reference to a procedure
// of the script that writes its parameter, and any code run by Execute or ExecuteGlobal.
// Script-level statements run once per load and count for nothing.
// A script that does not compile keeps nothing (it is never loaded).
bool ScriptKeepsPageState(const std::string& text);

}  // namespace sv
