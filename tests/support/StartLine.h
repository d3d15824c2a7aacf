// Programs of a test that start together: child processes forked before wait at the start line
// until the test lets them all go at once, so that their writes meet. Trial counts of such tests
// come from an environment variable (small by default, raised for measurements).
#pragma once

#include <sys/types.h>

namespace sv::test {

class StartLine {
public:
    StartLine();   // the line, before the children are forked
    ~StartLine();  // lets go of what is left of it
    StartLine(const StartLine&) = delete;
    StartLine& operator=(const StartLine&) = delete;

    // In a child: returns once the test calls Go (the child ends with code 4 when the line
    // breaks otherwise).
    void Wait();
    // In the test, once every child is forked: lets them go.
    void Go();

private:
    int fds_[2] = {-1, -1};
};

// Waits for the child: its exit code, or 100 + the signal that ended it.
int ExitCodeOf(pid_t child);

// The positive number the environment variable holds, else `fallback`.
int CountFromEnvironment(const char* name, int fallback = 1);

}  // namespace sv::test
