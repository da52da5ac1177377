// The installed copy cannot delete its own file while it runs: it hands the removal to a copy of
// itself in a new temporary folder, which waits for it to end, finishes, and is deleted in turn.
#pragma once

#include <windows.h>

#include <chrono>

namespace sljy::win::app {

// Copies this executable into a new folder of its own and starts the copy, which waits for this
// process to end and then removes everything, the installed copy with it. False where that could
// not be set going; nothing of it is left then.
bool StartFinishingCopy();

// In the finishing copy: waits up to `timeout` for the first process to end. False, without waiting,
// where `firstProcess` is no process handle this process was given (the command line is anyone's).
// Closes the handle once it has waited.
bool WaitForFirstProcess(HANDLE firstProcess, std::chrono::milliseconds timeout);

// The finishing copy cannot remove itself while it runs. Windows deletes it and its folder at its
// next start where it may: for an administrator, and from an elevated process only where the copy's
// folder is one the user cannot change. Otherwise the temporary folder's clean-up takes them.
void ScheduleOwnRemoval();

}  // namespace sljy::win::app
