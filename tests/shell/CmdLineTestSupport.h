// Command lines for the shell tests, made from argument lists as a process receives them.
#pragma once

#include "shell/clsCmdLine.h"

#include <string>
#include <vector>

namespace sv::test {

using Strings = std::vector<std::string>;

// The command line of an argument list (the program's name left out).
inline clsCmdLine ParsedArgs(const Strings& args, bool bExpandIncludes = true) {
    clsCmdLine c;
    c.Parse(args, bExpandIncludes);
    return c;
}

}  // namespace sv::test
