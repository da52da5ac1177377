// The shortcut's name travels through the ANSI code page; Wine takes it from the locale of the
// test's environment (see the test registration).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "app/Shortcut.h"
#include "platform/CodePage.h"
#include "platform/Shell.h"
#include "support/Windows.h"

namespace {

// Seven ASCII letters, then four CJK ones: a code page without the latter still leaves the ORVELIA
// prefix by which these tests look for links.
constexpr wchar_t kName[] = L"ORVELIA霜林紀元";

// Gives file names without the folder; a failed search, as when nothing matches, gives an empty
// list.
std::vector<std::wstring> LinksStartingWith(const std::wstring& folder, const std::wstring& prefix) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  // FindFirstFileW has already filled in the first match, so it is stored before asking for the
  // next.
  do names.push_back(data.cFileName);
  while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

app::TShortcutCfg LauncherShortcut() {
  app::TShortcutCfg cfg;
  cfg.Name = platform::WideToAnsi(kName);
  cfg.Target = L"C:\\windows\\notepad.exe";
  return cfg;
}

class ShortcutCodePage : public ::testing::Test {
 protected:
  // A missing desktop folder ends the set-up at the assertion, before a deletion path is built
  // from an empty string.
  void SetUp() override {
    desktop_ = platform::SpecialFolderPath(CSIDL_DESKTOP).value_or(L"");
    ASSERT_FALSE(desktop_.empty());
    for (const auto& name : LinksStartingWith(desktop_, L"ORVELIA"))
      ::DeleteFileW((desktop_ + L"\\" + name).c_str());
  }
  // The same sweep afterwards removes the link a passing or failing test created.
  void TearDown() override { SetUp(); }
  std::wstring desktop_;
};

}  // namespace

TEST_F(ShortcutCodePage, Cp950KeepsTheChineseName) {
  ASSERT_EQ(::GetACP(), 950u);
  EXPECT_TRUE(app::CreateShortcut(LauncherShortcut(), CSIDL_DESKTOP));
  // Comparing the whole list also catches a second link under a garbled name.
  EXPECT_EQ(LinksStartingWith(desktop_, L"ORVELIA"),
            std::vector<std::wstring>{std::wstring(kName) + L".lnk"});
  const auto link = testing_support::ReadShortcut(desktop_ + L"\\" + kName + L".lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, L"C:\\windows\\notepad.exe");
}

TEST_F(ShortcutCodePage, Cp1252CannotNameTheFileAndSaysSo) {
  ASSERT_EQ(::GetACP(), 1252u);
  // The CJK letters become "?", which no file name may hold.
  EXPECT_EQ(LauncherShortcut().Name, "ORVELIA????");
  EXPECT_FALSE(app::CreateShortcut(LauncherShortcut(), CSIDL_DESKTOP));
  EXPECT_TRUE(LinksStartingWith(desktop_, L"ORVELIA").empty());
}
