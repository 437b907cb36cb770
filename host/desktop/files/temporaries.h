// The temporaries a run has open, where a signal handler can reach them: a
// second stop signal, a stop that the program never lets the run see, or
// exit() called by the program removes them before the process ends.
//
// Fixed slots, no allocation, nothing but atomics and unlinkat: safe in a
// signal handler and in an atexit handler.
#pragma once

namespace host {

// Notes `name` (at most 31 bytes) in the folder `folder_fd`; the slot to
// forget it by, or -1 when every slot is taken (the temporary is then
// removed only by its owner).
[[nodiscard]] int note_temporary(int folder_fd, const char* name) noexcept;

// The temporary of `slot` is gone or has its final name (-1: nothing).
void forget_temporary(int slot) noexcept;

// Removes every temporary noted and not forgotten. Async-signal-safe.
void remove_temporaries() noexcept;

}  // namespace host
