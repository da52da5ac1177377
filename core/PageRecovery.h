// What a window does when the engine process behind its page ends (a crash, no memory, a kill): the
// page is loaded again at once; should it end again within a minute, the window shows the program's
// own message with a button that loads it again, instead of loading it round and round.
#pragma once

#include <chrono>
#include <optional>

namespace sljy::core {

enum class PageEndStep { LoadAgain, ShowMessage };

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::minutes kAgainWithin{1};

  PageEndStep Ended(Clock::time_point now) noexcept {
    const bool again = lastEnd_ && now - *lastEnd_ < kAgainWithin;
    lastEnd_ = now;
    return again ? PageEndStep::ShowMessage : PageEndStep::LoadAgain;
  }

 private:
  std::optional<Clock::time_point> lastEnd_;
};

}  // namespace sljy::core
