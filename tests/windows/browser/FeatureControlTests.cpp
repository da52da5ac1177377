// The browser's feature-control values for this executable, read back from the real registry.
#include <windows.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <span>
#include <thread>
#include <vector>

#include "windows/browser/FeatureControl.h"
#include "windows/launcher/LauncherWindow.h"
#include "core/PathText.h"
#include "windows/platform/Shell.h"
#include "support/Processes.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;

namespace {

// The tests run the launcher's windows or call its permission functions, then read the current
// user's registry directly to see what was stored. Each feature is a subkey, and the value's name
// is an executable's file name, so a renamed copy has values of its own. The fixture clears this
// executable's values before and after each test. It covers its own feature list and the test
// feature, so tests that touch other features or names remove those themselves.
const std::wstring kFeatureRoot = L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
const wchar_t* const kFeatures[] = {L"FEATURE_BROWSER_EMULATION",
                                    L"FEATURE_BLOCK_LMZ_IMG",
                                    L"FEATURE_BLOCK_LMZ_OBJECT",
                                    L"FEATURE_BLOCK_LMZ_SCRIPT",
                                    L"FEATURE_Cross_Domain_Redirect_Mitigation",
                                    L"FEATURE_GPU_RENDERING"};

std::wstring ThisExecutable() { return core::ExtractFileName(platform::ModuleFileName()); }

// The defaults describe a missing value; exists tells it apart from a stored zero.
struct Stored {
  DWORD type = REG_NONE;
  DWORD value = 0;
  bool exists = false;
};

// Any type is accepted, so the caller can check which one was stored. The buffer holds four bytes:
// longer data, such as text, makes the call fail and leaves exists false, even though a value is
// there.
Stored Read(const std::wstring& feature, const std::wstring& name) {
  Stored stored;
  DWORD size = sizeof stored.value;
  stored.exists = ::RegGetValueW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), name.c_str(),
                                 RRF_RT_ANY, &stored.type, &stored.value, &size) == ERROR_SUCCESS;
  return stored;
}

void Remove(const std::wstring& feature, const std::wstring& name) {
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), name.c_str());
}

// The time belongs to the feature's whole key, so a write under another program's name moves it
// too. It stays zero when the key cannot be opened.
FILETIME LastWrite(const std::wstring& feature) {
  platform::UniqueRegKey key;
  FILETIME time{};
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, (kFeatureRoot + feature).c_str(), 0, KEY_READ, key.put()) ==
      ERROR_SUCCESS)
    ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, &time);
  return time;
}

// Clearing beforehand keeps values left by an interrupted run from passing as fresh ones. Clearing
// afterwards leaves the real registry without the test's values.
class FeatureControl : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* feature : kFeatures) Remove(feature, ThisExecutable());
    Remove(L"FEATURE_SLJY_TEST", ThisExecutable());
  }
  void TearDown() override { SetUp(); }
};

}  // namespace

// Also run by another test from a renamed copy of this executable.
TEST_F(FeatureControl, TheLauncherWindowWritesEveryValueAsADword) {
  const std::pair<const wchar_t*, DWORD> expected[] = {{L"FEATURE_BROWSER_EMULATION", 10000},
                                                       {L"FEATURE_BLOCK_LMZ_IMG", 1},
                                                       {L"FEATURE_BLOCK_LMZ_OBJECT", 1},
                                                       {L"FEATURE_BLOCK_LMZ_SCRIPT", 1},
                                                       {L"FEATURE_Cross_Domain_Redirect_Mitigation", 1},
                                                       {L"FEATURE_GPU_RENDERING", 1}};
  // A value left from before would let the test pass without the window writing anything.
  for (const auto& [feature, value] : expected)
    ASSERT_FALSE(Read(feature, ThisExecutable()).exists) << feature;
  { test_support::ProgramWindows program(false); }
  // The windows are already gone here, so this also shows that the values outlive them.
  for (const auto& [feature, value] : expected) {
    SCOPED_TRACE(feature);
    const Stored stored = Read(feature, ThisExecutable());
    EXPECT_TRUE(stored.exists);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored.value, value);
    EXPECT_EQ(launcher::LauncherWindow::GetPermissions(feature), static_cast<int>(value));
  }
}

TEST_F(FeatureControl, AnEqualValueIsNotWrittenAgainAndAnotherIsReplaced) {
  launcher::LauncherWindow::SetPermissions(L"FEATURE_BROWSER_EMULATION", 10000);
  const FILETIME first = LastWrite(L"FEATURE_BROWSER_EMULATION");
  // The pause is longer than the usual system clock tick of about 16 ms, so a second write would
  // get a later time than the first.
  std::this_thread::sleep_for(50ms);
  launcher::LauncherWindow::SetPermissions(L"FEATURE_BROWSER_EMULATION", 10000);
  const FILETIME unchanged = LastWrite(L"FEATURE_BROWSER_EMULATION");
  // Equal times mean the second call left the key untouched.
  EXPECT_EQ(::CompareFileTime(&first, &unchanged), 0);

  std::this_thread::sleep_for(50ms);
  launcher::LauncherWindow::SetPermissions(L"FEATURE_BROWSER_EMULATION", 11001);
  const FILETIME rewritten = LastWrite(L"FEATURE_BROWSER_EMULATION");
  // CompareFileTime gives -1 when its first argument is the earlier one.
  EXPECT_EQ(::CompareFileTime(&first, &rewritten), -1);
  EXPECT_EQ(Read(L"FEATURE_BROWSER_EMULATION", ThisExecutable()).value, 11001u);
}

TEST_F(FeatureControl, NoStoredValueReadsAsTheDefaultEmulation) {
  // With nothing stored the answer is 7000, whichever feature is asked for, and the next check
  // shows that reading does not store that default.
  EXPECT_EQ(launcher::LauncherWindow::GetPermissions(L"FEATURE_SLJY_TEST"), 7000);
  EXPECT_FALSE(Read(L"FEATURE_SLJY_TEST", ThisExecutable()).exists);
}

TEST_F(FeatureControl, AValueOfAnotherTypeIsReplacedWithOurs) {
  struct Case {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
  };
  const std::wstring text = L"10000";
  const BYTE* textBytes = reinterpret_cast<const BYTE*>(text.c_str());
  // Each row is wrong in its own way. The binary bytes 0x10, 0x27 are 0x2710, or 10000, in a
  // DWORD's size but not its type; the cut one has the right type but two bytes. The 64-bit and
  // big-endian rows already mean 1, the number about to be set, so comparing numbers without types
  // would wrongly leave them in place.
  const Case cases[] = {
      {"text", REG_SZ, std::vector<BYTE>(textBytes, textBytes + (text.size() + 1) * sizeof(wchar_t))},
      {"four bytes of binary", REG_BINARY, {0x10, 0x27, 0, 0}},
      {"a 64-bit number", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
      {"a number cut short", REG_DWORD, {1, 0}},
      {"big-endian", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(
        ::RegSetKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + L"FEATURE_SLJY_TEST").c_str(),
                          ThisExecutable().c_str(), c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
        ERROR_SUCCESS);
    EXPECT_NO_THROW(launcher::LauncherWindow::SetPermissions(L"FEATURE_SLJY_TEST", 1));
    const Stored stored = Read(L"FEATURE_SLJY_TEST", ThisExecutable());
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(stored.value, 1u);
  }
}

TEST_F(FeatureControl, ReadingAValueOfAnotherTypeIsARegistryError) {
  const std::wstring text = L"10000";
  // The size is in bytes and includes the terminator: (5 + 1) * 2 = 12.
  ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + L"FEATURE_SLJY_TEST").c_str(),
                              ThisExecutable().c_str(), REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  try {
    launcher::LauncherWindow::GetPermissions(L"FEATURE_SLJY_TEST");
    // Reached only when the call returns normally; a different exception type would leave the try
    // block and fail the test by itself.
    ADD_FAILURE() << "no registry error";
  } catch (const ui::ERegistryException& e) {
    // The message has to name the value that could not be read, which is the executable's file
    // name.
    EXPECT_NE(e.Message().find(ThisExecutable()), std::wstring::npos);
  }
  // The failed read must not replace the text. Only the type is checked, because twelve bytes do
  // not fit the buffer in Read.
  EXPECT_EQ(Read(L"FEATURE_SLJY_TEST", ThisExecutable()).type, static_cast<DWORD>(REG_SZ));
}

TEST_F(FeatureControl, ARenamedExecutableWritesUnderItsNewNameOnly) {
  test_support::TempFolder folder(L"renamed");
  const std::wstring renamed = folder.path() + L"\\orvelia-renamed.exe";
  ASSERT_TRUE(::CopyFileW(platform::ModuleFileName().c_str(), renamed.c_str(), FALSE));
  // Seven differs from the 1 that the launcher writes for this feature, so a write by the copy
  // under the old name would show.
  launcher::LauncherWindow::SetPermissions(L"FEATURE_GPU_RENDERING", 7);

  // The copy checks that every value appears under its own name.
  test_support::ChildProcess child(
      renamed, L"--gtest_filter=FeatureControl.TheLauncherWindowWritesEveryValueAsADword");
  // Exit code 0 is the test runner's success. In the child, ThisExecutable gives the copy's name,
  // so its fixture clears and checks that name and leaves the 7 stored here alone.
  EXPECT_EQ(child.WaitForExit(60s), std::optional<DWORD>(0));
  EXPECT_EQ(Read(L"FEATURE_GPU_RENDERING", ThisExecutable()).value, 7u) << "the old name's value stays";
  // The copy stored this feature too, but under its own name; the fixture had removed it for this
  // one.
  EXPECT_FALSE(Read(L"FEATURE_BROWSER_EMULATION", ThisExecutable()).exists);
}

// The security features Windows turns on for its own browser only, asked for by this host.
TEST_F(FeatureControl, TheLauncherLocksTheLocalMachineDown) {
  // These features are not in kFeatures, so the fixture does not clear them; the test does so
  // before and after.
  const wchar_t* const lockdown[] = {L"FEATURE_LOCALMACHINE_LOCKDOWN", L"FEATURE_ZONE_ELEVATION",
                                     L"FEATURE_DISABLE_MK_PROTOCOL",
                                     L"FEATURE_HTTP_USERNAME_PASSWORD_DISABLE"};
  for (const wchar_t* feature : lockdown) Remove(feature, ThisExecutable());
  {
    test_support::ProgramWindows program;
    for (const wchar_t* feature : lockdown) {
      const Stored stored = Read(feature, ThisExecutable());
      EXPECT_EQ(stored.type, static_cast<DWORD>(REG_DWORD)) << feature;
      EXPECT_EQ(stored.value, 1u) << feature;
    }
  }
  for (const wchar_t* feature : lockdown) Remove(feature, ThisExecutable());
}

// The browser reads the values once a process, as its first control comes up; a keyed start finds
// none left from the run before. So they are stored before the first control is made.
TEST_F(FeatureControl, EveryValueIsStoredBeforeTheFirstBrowserControlIsMade) {
  // This goes by the program's own settings list, which the fixture's list need not match; a
  // leftover value would hide a late write.
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings)
    Remove(setting.feature, ThisExecutable());
  // The names are collected in the callback and reported once the windows are gone.
  std::vector<std::wstring> missing;
  int controls = 0;
  {
    // Declared before the windows and so destroyed after them: the callback and the variables it
    // captures by reference outlive every control the windows make.
    test_support::StandInControls standIns;
    ASSERT_TRUE(standIns.ok());
    standIns.OnCreate = [&] {
      // The increment comes before the return, so later controls are still counted, but only the
      // first one finds the registry checked.
      if (controls++ > 0) return;
      for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
        const Stored stored = Read(setting.feature, ThisExecutable());
        if (!stored.exists || stored.value != static_cast<DWORD>(setting.value))
          missing.push_back(setting.feature);
      }
    };
    test_support::ProgramWindows program;
  }
  // Without this count, a start that made no control would leave missing empty and pass.
  EXPECT_EQ(controls, 2) << "the launcher's control and the game window's";
  for (const std::wstring& feature : missing)
    ADD_FAILURE() << "not yet stored: " << testing::PrintToString(feature);
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings)
    Remove(setting.feature, ThisExecutable());
}

// The uninstaller's and a keyed run's removal: every listed feature's value of each name goes, a
// name with no values counts as removed, and another program's values and unlisted features stay.
TEST_F(FeatureControl, RemovingTakesTheListedValuesOfTheNamesOnly) {
  const std::wstring gone[] = {L"sljy-remove.exe", L"sljy remove.exe", L"never-written.exe"};
  const std::wstring kept = L"another.exe";
  // The third name is left out on purpose, so the removal below meets a name that has nothing
  // stored.
  for (const std::wstring& name : {gone[0], gone[1], kept}) browser::WriteFeatureValues(name);
  const browser::FeatureSetting unlisted{L"FEATURE_SLJY_TEST", 1};
  // The unlisted feature is stored under a name about to be removed. It shows that removal goes by
  // the feature list and does not sweep up everything under the name.
  browser::WriteFeatureValues(gone[0], std::span(&unlisted, 1));

  EXPECT_EQ(browser::RemoveFeatureValues(gone), std::vector<std::wstring>{});
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(setting.feature)));
    for (const std::wstring& name : gone) EXPECT_FALSE(Read(setting.feature, name).exists);
    // Comparing the number, not just existence, also catches a removal that rewrote the other
    // program's value.
    EXPECT_EQ(Read(setting.feature, kept).value, static_cast<DWORD>(setting.value));
  }
  EXPECT_TRUE(Read(L"FEATURE_SLJY_TEST", gone[0]).exists) << "not one of ours to take";

  // The fixture clears only this executable's name, so what survived under the invented names is
  // removed by hand.
  Remove(L"FEATURE_SLJY_TEST", gone[0]);
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings) Remove(setting.feature, kept);
}

// The security features a process may switch on for itself are on for this one, even where the
// browser had read the registry before the values were there.
TEST_F(FeatureControl, TheProcessSwitchesItsSecurityFeaturesOn) {
  const std::pair<INTERNETFEATURELIST, const wchar_t*> features[] = {
      {FEATURE_ZONE_ELEVATION, L"FEATURE_ZONE_ELEVATION"},
      {FEATURE_DISABLE_MK_PROTOCOL, L"FEATURE_DISABLE_MK_PROTOCOL"},
      {FEATURE_HTTP_USERNAME_PASSWORD_DISABLE, L"FEATURE_HTTP_USERNAME_PASSWORD_DISABLE"}};
  for (const auto& [feature, name] : features) Remove(name, ThisExecutable());
  // Read now, without the values: the process keeps what it read.
  ASSERT_EQ(::CoInternetIsFeatureEnabled(FEATURE_ZONE_ELEVATION, GET_FEATURE_FROM_PROCESS), S_FALSE);
  // S_FALSE is a success code that means the feature is off, so the result is compared exactly;
  // SUCCEEDED would accept both answers.
  ASSERT_EQ(::CoInternetIsFeatureEnabled(FEATURE_HTTP_USERNAME_PASSWORD_DISABLE, GET_FEATURE_FROM_PROCESS),
            S_FALSE);
  {
    // The check above has to come first: had the features been on already, S_OK inside this scope
    // would not show that the launcher switched them on.
    test_support::ProgramWindows program(false);
    for (const auto& [feature, name] : features)
      EXPECT_EQ(::CoInternetIsFeatureEnabled(feature, GET_FEATURE_FROM_PROCESS), S_OK)
          << testing::PrintToString(std::wstring(name));
  }
  for (const auto& [feature, name] : features) Remove(name, ThisExecutable());
}

}  // namespace sljy::win
