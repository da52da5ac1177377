// What the removal of the program does alike on both builds.
#pragma once

#include <chrono>

namespace sljy::core {

// How long a running launcher has to end after the removal asked it to; past it the removal says so
// and changes nothing.
inline constexpr std::chrono::seconds kLauncherEndWait{15};

}  // namespace sljy::core
