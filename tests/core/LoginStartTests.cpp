/*
 * Checks the login by key from the file name to the game's address, and then the bookkeeping of
 * requests that run meanwhile. LoginAddressByKey is given two callbacks, one that asks the service
 * and one that judges the url. LoginRequests gives each start a ticket, and an answer counts if
 * its ticket is still the one in flight. A request begun with BeginForStart also holds the
 * launcher back until Answered settles what the player sees. The order is begin, take the answer,
 * then Answered.
 */
#include "core/LoginStart.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sljy::core {

namespace {

// The flow with a scripted service and a parser that takes any address starting with "http://portal/".
struct Flow {
  explicit Flow(std::string answer) : reply(std::move(answer)) {}
  // The answer given to each request; requests and parsed below note what the callbacks received,
  // so a test can tell that one was not called.
  std::string reply;
  std::vector<std::wstring> requests;
  std::vector<std::string> parsed;

  std::optional<std::string> Start(std::wstring_view fileName) {
    return core::LoginAddressByKey(
        fileName, L"http://api/?key=",
        [this](const std::wstring& request) {
          requests.push_back(request);
          return reply;
        },
        [this](const std::string& url) -> std::optional<std::string> {
          parsed.push_back(url);
          if (!url.starts_with("http://portal/")) return std::nullopt;
          return url;
        });
  }
};

}  // namespace

TEST(LoginAddressByKey, WithoutAKeyNothingIsAsked) {
  Flow run{R"({"code":1,"url":"http://portal/play"})"};
  EXPECT_EQ(run.Start(L"sljy.exe"), std::nullopt);
  // The result alone would not show this: a request whose answer was then dropped would also end
  // in no address.
  EXPECT_TRUE(run.requests.empty());
}

TEST(LoginAddressByKey, TheKeyGoesIntoTheRequestAndAPortalAddressComesBack) {
  Flow run{R"({"code":1,"url":"http://portal/play?t=1"})"};
  EXPECT_EQ(run.Start(L"sljy-A b.exe"), "http://portal/play?t=1");
  ASSERT_EQ(run.requests.size(), 1u);
  EXPECT_EQ(run.requests[0], L"http://api/?key=A%20b");
}

TEST(LoginAddressByKey, OnlyCodeOneWithAUrlReachesTheParser) {
  struct Case {
    const char* reply;
    std::optional<std::string> address;
    bool parsed;
  };
  // The parsed column separates two kinds of failure: a reply refused for its code or its missing
  // url stops before the parser, while the foreign address gets there and is turned down. 1.9
  // passes because it is cut to 1.
  const Case cases[] = {
      {R"({"code":1,"url":"http://portal/a"})", "http://portal/a", true},
      {R"({"code":1.9,"url":"http://portal/a"})", "http://portal/a", true},  // truncated toward zero
      {R"({"code":0,"url":"http://portal/a"})", std::nullopt, false},
      {R"({"code":"1","url":"http://portal/a"})", std::nullopt, false},
      {R"({"code":1})", std::nullopt, false},
      {R"({"code":1,"url":"http://elsewhere/a"})", std::nullopt, true},  // the parser says no
      {"not json", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    Flow run{c.reply};
    EXPECT_EQ(run.Start(L"sljy-k.exe"), c.address);
    EXPECT_EQ(!run.parsed.empty(), c.parsed);
  }
}

TEST(LoginAddressByKey, TheReplyEndsAtItsFirstZeroByte) {
  // The zero is added as a char of its own; inside one literal it would end the C string and the
  // rest would be lost.
  Flow run{std::string(R"({"code":1,"url":"http://portal/a"})") + '\0' + "garbage"};
  EXPECT_EQ(run.Start(L"sljy-k.exe"), "http://portal/a");
  // Cut at the zero, the text is an object with an unfinished string, so nothing is read from it.
  Flow cut{std::string(R"({"code":1,"url":"http://por)") + '\0' + R"(tal/a"})"};
  EXPECT_EQ(cut.Start(L"sljy-k.exe"), std::nullopt);
}

TEST(LoginAddressByKey, TheShellsErrorReachesTheShell) {
  // A failed request must stay distinct from a reply without an address, so the exception passes
  // through and is not turned into nullopt.
  EXPECT_THROW(core::LoginAddressByKey(
                   L"sljy-k.exe", L"http://api/?key=",
                   [](const std::wstring&) -> std::string { throw std::runtime_error("no network"); },
                   [](const std::string& url) -> std::optional<std::string> { return url; }),
               std::runtime_error);
}

namespace {

// A stand-in for a shell's running request: it records being cancelled.
struct FakeRequest {
  int id = 0;
  // Points at the test's list, which has to outlive the Requests object because its destructor may
  // still cancel. The tests therefore declare the list first.
  std::vector<int>* cancelled = nullptr;
  void Cancel() noexcept { cancelled->push_back(id); }
};

using Requests = core::LoginRequests<FakeRequest>;

// Starts a request with the given id and answers the ticket it was given.
Requests::Ticket Begin(Requests& requests, int id, std::vector<int>& cancelled) {
  Requests::Ticket given = 0;
  // The ticket reaches the callback before the request exists, so a real request can carry it
  // along. The callback has to run inside Begin, since given is returned right after.
  requests.Begin([&](Requests::Ticket ticket) {
    given = ticket;
    return FakeRequest{id, &cancelled};
  });
  return given;
}

}  // namespace

TEST(LoginRequests, ALaterStartReplacesAnEarlierOneWhoseAnswerIsThenDropped) {
  std::vector<int> cancelled;
  Requests requests;
  const auto first = Begin(requests, 1, cancelled);
  const auto second = Begin(requests, 2, cancelled);
  EXPECT_NE(first, second);
  EXPECT_EQ(cancelled, std::vector<int>{1}) << "the earlier request is asked to stop";
  // The second start took the place of the first, so the old ticket no longer matches, and asking
  // with it leaves the second request in flight.
  EXPECT_FALSE(requests.Take(first)) << "its answer, should it come anyway, counts for nothing";
  EXPECT_TRUE(requests.InFlight());
  const auto taken = requests.Take(second);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 2);
  EXPECT_FALSE(requests.InFlight());
  EXPECT_FALSE(requests.Take(second)) << "an answer counts once";
  EXPECT_EQ(cancelled, std::vector<int>{1}) << "an answered request is not cancelled";
}

TEST(LoginRequests, AStartThatFailsLeavesTheRequestInFlightAsItWas) {
  std::vector<int> cancelled;
  Requests requests;
  const auto first = Begin(requests, 1, cancelled);
  // The new request is created before the old one is cancelled. In the other order a failed start
  // would leave the player with no request at all.
  EXPECT_THROW(requests.Begin([](Requests::Ticket) -> FakeRequest { throw std::runtime_error("no thread"); }),
               std::runtime_error);
  EXPECT_TRUE(cancelled.empty());
  const auto taken = requests.Take(first);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->id, 1);
  // The failed start's ticket is never answered; the next start's answer still counts.
  const auto next = Begin(requests, 3, cancelled);
  EXPECT_TRUE(requests.Take(next));
}

TEST(LoginRequests, TheProgramsEndCancelsTheRequestInFlight) {
  std::vector<int> cancelled;
  Requests::Ticket ticket = 0;
  {
    Requests requests;
    Begin(requests, 1, cancelled);
    const auto answered = Begin(requests, 2, cancelled);
    requests.Take(answered);
    ticket = Begin(requests, 3, cancelled);
  }
  // Request 1 was cancelled when 2 replaced it, 2 had been taken and is left alone, and 3 was
  // still in flight when the scope ended.
  EXPECT_EQ(cancelled, (std::vector<int>{1, 3}));

  Requests requests;
  ticket = Begin(requests, 4, cancelled);
  requests.Cancel();
  // Cancelling also voids the ticket, so an answer that was already on its way is dropped.
  EXPECT_FALSE(requests.Take(ticket));
  EXPECT_EQ(cancelled.back(), 4);
}

TEST(LoginRequests, WhatThePlayerSeesWhenTheAnswerComes) {
  using core::LoginAnswer;
  using core::LoginStep;
  struct Case {
    bool startWaits;  // the start's own request, the launcher held back
    bool shownMeanwhile;  // a plain second start showed the launcher before the answer
    LoginAnswer answer;
    LoginStep step;
  };
  // An address opens the game in every case. The other two answers depend on whether the launcher
  // is still held: without an address it is shown if held and otherwise nothing happens, and a
  // failure ends the program if held but is merely reported once there is a window. A launcher
  // shown meanwhile gives the same steps as a request that was not the start's own.
  const Case cases[] = {
      {true, false, LoginAnswer::Address, LoginStep::OpenGame},
      {true, false, LoginAnswer::NoAddress, LoginStep::ShowLauncher},
      {true, false, LoginAnswer::Failed, LoginStep::ReportAndEnd},
      {true, true, LoginAnswer::Address, LoginStep::OpenGame},
      {true, true, LoginAnswer::NoAddress, LoginStep::Nothing},
      {true, true, LoginAnswer::Failed, LoginStep::Report},
      {false, false, LoginAnswer::Address, LoginStep::OpenGame},
      {false, false, LoginAnswer::NoAddress, LoginStep::Nothing},
      {false, false, LoginAnswer::Failed, LoginStep::Report},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.startWaits << c.shownMeanwhile << static_cast<int>(c.answer));
    std::vector<int> cancelled;
    Requests requests;
    Requests::Ticket ticket = 0;
    // Keeps the ticket in the outer variable, so that Take below can use it whichever way the
    // request is begun.
    const auto start = [&](Requests::Ticket t) {
      ticket = t;
      return FakeRequest{1, &cancelled};
    };
    if (c.startWaits)
      requests.BeginForStart(start);
    else
      requests.Begin(start);
    EXPECT_EQ(requests.LauncherHeld(), c.startWaits);
    if (c.shownMeanwhile) requests.LauncherShown();
    // Showing the launcher must not void the request: its ticket still counts afterwards.
    ASSERT_TRUE(requests.Take(ticket));
    EXPECT_EQ(requests.Answered(c.answer), c.step);
    EXPECT_FALSE(requests.LauncherHeld()) << "any answer settles what the player sees";
  }
}

TEST(LoginRequests, AKeyedStartThatReplacesTheStartsOwnRequestAnswersForIt) {
  // The launcher stays held back: the later request's answer decides what the player sees.
  std::vector<int> cancelled;
  Requests requests;
  Requests::Ticket own = 0;
  requests.BeginForStart([&](Requests::Ticket t) {
    own = t;
    return FakeRequest{1, &cancelled};
  });
  // A plain Begin does not hold the launcher by itself, but it leaves an existing hold in place.
  const auto later = Begin(requests, 2, cancelled);
  EXPECT_FALSE(requests.Take(own));
  EXPECT_TRUE(requests.LauncherHeld());
  ASSERT_TRUE(requests.Take(later));
  // ShowLauncher and not Nothing, which the same answer gives when no start is waiting. Had the
  // hold been lost with the first request, the player would be left without a window.
  EXPECT_EQ(requests.Answered(core::LoginAnswer::NoAddress), core::LoginStep::ShowLauncher);
}

}  // namespace sljy::core
