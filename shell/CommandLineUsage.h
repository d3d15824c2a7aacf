// What `sortivo --help` and `sortivo --version` print: the options of the command line in short,
// and the program's name with its version.
#pragma once

#include <string>

namespace sv {

std::string UsageText();
std::string VersionLine();

}  // namespace sv
