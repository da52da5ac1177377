// The shortcut's name is wide all the way, whatever the ANSI code page, which Wine takes from the
// locale of the test's environment (see the test registration).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "windows/app/Shortcut.h"
#include "windows/platform/CodePage.h"
#include "windows/platform/Shell.h"
#include "support/Windows.h"

namespace sljy::win {

namespace {

constexpr wchar_t kName[] = L"ORVELIA霜林紀元";

std::vector<std::wstring> LinksStartingWith(const std::wstring& folder, const std::wstring& prefix) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(data.cFileName);
  while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

app::TShortcutCfg LauncherShortcut() {
  app::TShortcutCfg cfg;
  cfg.Name = kName;
  cfg.Target = L"C:\\windows\\notepad.exe";
  return cfg;
}

class ShortcutCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = platform::SpecialFolderPath(CSIDL_DESKTOP).value_or(L"");
    ASSERT_FALSE(desktop_.empty());
    for (const auto& name : LinksStartingWith(desktop_, L"ORVELIA"))
      ::DeleteFileW((desktop_ + L"\\" + name).c_str());
  }
  void TearDown() override { SetUp(); }
  std::wstring desktop_;
};

// Chinese and Western systems alike get the full name.
void ExpectTheFullNameOnTheDesktop(const std::wstring& desktop) {
  EXPECT_TRUE(app::CreateShortcut(LauncherShortcut(), CSIDL_DESKTOP));
  EXPECT_EQ(LinksStartingWith(desktop, L"ORVELIA"), std::vector<std::wstring>{std::wstring(kName) + L".lnk"});
  const auto link = test_support::ReadShortcut(desktop + L"\\" + kName + L".lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, L"C:\\windows\\notepad.exe");
}

}  // namespace

TEST_F(ShortcutCodePage, Cp950KeepsTheChineseName) {
  ASSERT_EQ(::GetACP(), 950u);
  ExpectTheFullNameOnTheDesktop(desktop_);
}

TEST_F(ShortcutCodePage, Cp1252KeepsTheChineseNameToo) {
  ASSERT_EQ(::GetACP(), 1252u);
  // The code page itself cannot hold the name: its CJK letters would become "?".
  EXPECT_EQ(platform::WideToAnsi(kName), "ORVELIA????");
  ExpectTheFullNameOnTheDesktop(desktop_);
}

}  // namespace sljy::win
