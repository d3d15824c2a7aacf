// The QApplication and the temporary settings folder that every widget test of this
// program shares; both exist from before the first test until after the last.
#pragma once

#include <string>

namespace sv::test {

// The temporary XDG_CONFIG_HOME of this test run.
std::string ConfigHome();

}  // namespace sv::test
