/*
 * Tests PageRecovery, which is told when a page has ended and answers whether to load it again or
 * show a message. The times are passed in, so no test waits on a real clock.
 */
#include "core/PageRecovery.h"

#include <gtest/gtest.h>

namespace sljy::core {

TEST(PageRecovery, AnEndIsLoadedAgainOnceAndASecondWithinAMinuteShowsTheMessage) {
  using namespace std::chrono_literals;
  const PageRecovery::Clock::time_point start{1h};
  struct Case {
    const char* what;
    std::chrono::seconds second;
    PageEndStep expected;
  };
  for (const Case& c : {Case{"at once", 0s, PageEndStep::ShowMessage},
                        Case{"within the minute", 59s, PageEndStep::ShowMessage},
                        Case{"a minute later", 60s, PageEndStep::LoadAgain},
                        Case{"an hour later", 3600s, PageEndStep::LoadAgain}}) {
    PageRecovery recovery;
    EXPECT_EQ(recovery.Ended(start), PageEndStep::LoadAgain) << c.what;
    EXPECT_EQ(recovery.Ended(start + c.second), c.expected) << c.what;
  }
}

TEST(PageRecovery, EachEndCountsFromTheOneBefore) {
  using namespace std::chrono_literals;
  PageRecovery recovery;
  const PageRecovery::Clock::time_point start{1h};
  EXPECT_EQ(recovery.Ended(start), PageEndStep::LoadAgain);
  EXPECT_EQ(recovery.Ended(start + 90s), PageEndStep::LoadAgain);
  EXPECT_EQ(recovery.Ended(start + 120s), PageEndStep::ShowMessage) << "30 s after the one before";
  // This is 60 s after the load granted at 90 s but only 30 s after the end at 120 s, so an end
  // answered with the message restarts the minute too.
  EXPECT_EQ(recovery.Ended(start + 150s), PageEndStep::ShowMessage)
      << "the player's load ended again at once";
}

}  // namespace sljy::core
