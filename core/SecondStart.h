// A second start of the launcher by the same user meets the running one: it hands the running launcher's
// taskbar host its executable's file name in a WM_COPYDATA message marked with this tag, and ends. No
// Windows header, so both ends share it from here.
#pragma once

namespace sljy::core {

// "SLJY": the message is a second start's, not some other program's copy.
inline constexpr unsigned long kSecondStartTag = 0x534C4A59;
// A file name longer than the system's longest path is no start of ours.
inline constexpr unsigned long kSecondStartMaxBytes = 32767 * 2;

}  // namespace sljy::core
