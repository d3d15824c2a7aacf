// Child processes this process ends itself (reading workers, a step of a page run apart): a
// service's stop signals the whole process group, so such a child ignores SIGTERM and SIGINT, and
// it dies with the thread that made it.
#pragma once

#include <sys/types.h>

namespace sv {

// Forks. The child ignores SIGTERM and SIGINT from its first instruction on (the signals stay
// blocked until it does, and one pending meanwhile is dropped), is killed once the thread that
// forked it ends, and ends at once with code 127 when that thread is gone already. Returns what
// fork returns: 0 in the child, the child's id or -1 (errno set) in the parent.
pid_t ForkOwnedChild();

}  // namespace sv
