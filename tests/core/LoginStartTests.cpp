#include "core/LoginStart.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The flow with a scripted service and a parser that takes any address starting with "http://portal/".
struct Flow {
  explicit Flow(std::string answer) : reply(std::move(answer)) {}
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
  Flow run{std::string(R"({"code":1,"url":"http://portal/a"})") + '\0' + "garbage"};
  EXPECT_EQ(run.Start(L"sljy-k.exe"), "http://portal/a");
  Flow cut{std::string(R"({"code":1,"url":"http://por)") + '\0' + R"(tal/a"})"};
  EXPECT_EQ(cut.Start(L"sljy-k.exe"), std::nullopt);
}

TEST(LoginAddressByKey, TheShellsErrorReachesTheShell) {
  EXPECT_THROW(core::LoginAddressByKey(
                   L"sljy-k.exe", L"http://api/?key=",
                   [](const std::wstring&) -> std::string { throw std::runtime_error("no network"); },
                   [](const std::string& url) -> std::optional<std::string> { return url; }),
               std::runtime_error);
}
