// Letting pending events run during long work on the one thread: timers,
// service commands and clicks are served while a listing, a read or a wait goes on.
#pragma once

namespace sv {

// Runs pending events when a Qt application exists; does nothing otherwise.
void DoEvents();

// Sleeps for the given milliseconds, letting pending events run while waiting.
void SleepWithEvents(int milliseconds);

}  // namespace sv
