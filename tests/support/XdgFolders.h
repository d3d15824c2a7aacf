// The XDG folders of a test program: fresh configuration, data, cache and runtime folders
// under one temporary folder, so no test reads or writes the user's own settings; and for each
// test a data folder of its own, so what one test stores (sessions, the working configuration)
// is never seen by another, whatever their order.
#pragma once

#include <string>

namespace sv::test {

struct XdgFolders {
    std::string config;   // XDG_CONFIG_HOME; Qt's INI files of the user scope live here too
    std::string data;     // XDG_DATA_HOME: the running test's own, or the program's between tests
    std::string cache;    // XDG_CACHE_HOME
    std::string runtime;  // XDG_RUNTIME_DIR (mode 0700)
};

// Made on the first call (and removed at exit) and the environment pointed at them; every
// call points Qt's INI user scope at `config` again, in case a test moved it. Call it before
// the process reads its first setting (a fixture's SetUp or a test environment).
const XdgFolders& UseTestXdgFolders();

// From here on every test runs with a data folder of its own (XDG_DATA_HOME), made empty before
// the test and removed after it; between tests the program's shared one is back. The main of
// the test programs calls it once.
void GiveEachTestItsOwnDataFolder();

}  // namespace sv::test
