// The portal's addresses as urlmon's parser reads them (Wine's CreateUri here, the same API the
// browser control uses on Windows).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "windows/platform/ComPtr.h"
#include "windows/platform/WebAddress.h"

namespace sljy::win {

using namespace std::string_literals;

namespace {

constexpr wchar_t kDomain[] = L"brindle.example";

class WebAddress : public ::testing::Test {
 protected:
  platform::ComInitGuard com_;
};

}  // namespace

TEST_F(WebAddress, OnlyWebPagesOnThePortalsHostsPassAndComeBackRebuilt) {
  struct Case {
    const wchar_t* address;
    const wchar_t* rebuilt;  // null: refused
  };
  const Case cases[] = {
      {L"http://www.brindle.example/game/enter?t=9", L"http://www.brindle.example/game/enter?t=9"},
      {L"https://brindle.example/", L"https://brindle.example/"},
      {L"http://orvelia.brindle.example:8080/mini/play/91",
       L"http://orvelia.brindle.example:8080/mini/play/91"},
      {L"HTTP://WWW.BRINDLE.EXAMPLE/Game", L"http://www.brindle.example/Game"},
      {L"http://www.brindle.example", L"http://www.brindle.example/"},
      {L"javascript:alert(document.cookie)", nullptr},
      {L"vbscript:msgbox(1)", nullptr},
      {L"file:///C:/users/Public/x.html", nullptr},
      {L"file://evil.example/share/x.html", nullptr},
      {L"\\\\host\\share\\x.html", nullptr},
      {L"about:<script>alert(1)</script>", nullptr},
      {L"mk:@MSITStore:\\\\host\\share\\x.chm::/x.htm", nullptr},
      {L"res://ieframe.dll/navcancl.htm", nullptr},
      {L"ftp://www.brindle.example/", nullptr},
      {L"http://evil.example/www.brindle.example/", nullptr},
      {L"http://user@www.brindle.example/", nullptr},
      {L"http://user:secret@www.brindle.example/", nullptr},
      {L"http://@www.brindle.example/", nullptr},
      {L"http://www.brindle.example@evil.example/", nullptr},
      {L"http://www.brindle.example.evil/", nullptr},
      {L"http://evil-brindle.example/", nullptr},
      {L"http://www.brindle.example\\@evil.example/", nullptr},
      {L"http://www.brindle.example/a b", nullptr},
      {L"http://www.brindle.example/\t", nullptr},
      {L"http://www.brindle.example/\r\nX: y", nullptr},
      {L"//www.brindle.example/relative", nullptr},
      {L"/game/enter", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.address)));
    const std::optional<std::wstring> page = platform::PortalPageAddress(c.address, kDomain);
    if (c.rebuilt) {
      EXPECT_EQ(page, std::optional<std::wstring>(c.rebuilt));
    } else {
      EXPECT_EQ(page, std::nullopt);
    }
  }
}

TEST_F(WebAddress, AZeroInsideTheAddressIsRefused) {
  // CreateUri would read only what stands before the zero: a portal address followed by anything.
  const std::wstring address = L"http://www.brindle.example/\0@evil.example/"s;
  ASSERT_EQ(address.size(), 42u);
  EXPECT_EQ(platform::PortalPageAddress(address, kDomain), std::nullopt);
  EXPECT_FALSE(platform::IsWebAddress(address));
}

TEST_F(WebAddress, AWebAddressIsHttpOrHttpsWhateverItsHost) {
  for (const wchar_t* web :
       {L"http://evil.example/", L"HTTPS://www.brindle.example/x", L"http://127.0.0.1:8080/"})
    EXPECT_TRUE(platform::IsWebAddress(web)) << web;
  for (const wchar_t* other :
       {L"about:blank", L"javascript:1", L"file:///C:/x.html", L"\\\\host\\share\\x.html",
        L"res://ieframe.dll/x.htm", L"mk:@MSITStore:x.chm::/x.htm", L"/relative", L""})
    EXPECT_FALSE(platform::IsWebAddress(other)) << other;
}

}  // namespace sljy::win
