// The folders the program keeps its data in. All follow the XDG variables
// (XDG_DATA_HOME, HOME, XDG_DOCUMENTS_DIR), so tests can isolate them.
// Every folder returned ends with "/".
#pragma once

#include <string>

namespace sv {

// The shared data folder of the program: "<XDG data home>/Koreth/Sortivo/".
std::string CommonAppDataFolder();

// The user's documents folder.
std::string DocumentsFolder();

// The folder of the running executable (shipped files lie beside it).
std::string AppFolder();

// The system's temporary folder.
std::string TempFolder();

}  // namespace sv
