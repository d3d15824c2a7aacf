// The program's data folders: the output root of the project, the shared data folder with the
// stored sessions and the service files, and the last stored session. Paths are built anew at
// every call and end with "/"; none of the folders is created here (their writers create them).
//
// Threads: the user-interface thread only (they read the settings and the macro table).
#pragma once

#include <functional>
#include <string>

namespace sv {

class RunState;

// The session's Output\Root with its macros expanded (an unknown macro raises the macro error),
// or, when that is empty, the user's documents folder followed by "Sortivo"; always ending with "/".
// The run's processing services expand the macros (without them it raises).
std::string GetOutputRoot(RunState& runState);
// The same rule over a given root template and macro expansion (the macro table's own
// <OutputRoot> value uses it with its settings and itself).
std::string GetOutputRoot(const std::string& rootTemplate, const std::function<std::string(const std::string&)>& expand);

// The shared data folder: "<XDG data home>/Koreth/Sortivo/".
std::string GetAppDataFolder();
// GetAppDataFolder() + "Sessions/".
std::string GetSessionsFolder();
// GetAppDataFolder() + "Service/".
std::string GetServiceFolder();

// The last stored results file (FindLastResultsFile of the reports); "" when there is none,
// no reports service is connected, or finding it raises.
std::string FindResultsSafe(RunState& runState);

}  // namespace sv
