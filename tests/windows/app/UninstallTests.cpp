// The uninstall entry the real sljy.exe writes at start-up, and "/uninstall" run from the installed
// copy and from a downloaded copy. Each case runs in a profile of its own (Wine names the profile
// after the Unix user); the users' names hold spaces, so every path the entry holds does too. The
// registry is the prefix's one HKEY_CURRENT_USER, so each case clears the program's keys first.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "windows/browser/FeatureControl.h"
#include "core/ProductNames.h"
#include "core/PathText.h"
#include "windows/platform/Shell.h"
#include "support/FolderLinks.h"
#include "support/Processes.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::DialogWatcher;
using test_support::RemoveTree;
using test_support::SeenDialog;
using test_support::WaitUntil;

namespace {

const std::wstring kShortcutFile = L"ORVELIA霜林紀元.lnk";
const std::wstring kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring kFeatureRoot = L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
const std::wstring kQuestion = L"確認移除ORVELIA霜林紀元嗎？";
const std::wstring kRemoved = L"ORVELIA霜林紀元已移除。";
const std::wstring kStillRunning = L"ORVELIA霜林紀元正在執行，請先關閉後再移除。";
const std::wstring kDownloadedName = L"sljy (1).exe";

std::wstring UserName() {
  wchar_t buffer[512] = {};
  ::GetEnvironmentVariableW(L"USER", buffer, 512);
  return buffer;
}

struct RegValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
  std::wstring Text() const {
    std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
  }
  DWORD Dword() const {
    return data.size() == sizeof(DWORD) ? *reinterpret_cast<const DWORD*>(data.data()) : 0;
  }
};

std::optional<RegValue> ReadValue(const std::wstring& key, const std::wstring& name) {
  RegValue value;
  DWORD size = 0;
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                     nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &value.type,
                     value.data.data(), &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.data.resize(size);
  return value;
}

bool KeyExists(const std::wstring& key) {
  platform::UniqueRegKey opened;
  return ::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void SetDword(const std::wstring& key, const std::wstring& name, DWORD value) {
  ::RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_DWORD, &value, sizeof value);
}

// Starts the launcher and waits until its message loop runs (the taskbar host is shown).
std::unique_ptr<ChildProcess> StartLauncher(const std::wstring& exe) {
  auto process = std::make_unique<ChildProcess>(exe);
  const HWND host = test_support::WaitForWindow(process->Id(), core::names::kTaskbarHostClass, 60s);
  EXPECT_TRUE(host && WaitUntil([&] { return ::IsWindowVisible(host) != FALSE; }, 30s)) << "launcher is up";
  return process;
}

void RunLauncherOnce(const std::wstring& exe) {
  const auto process = StartLauncher(exe);
  if (const HWND host = test_support::WaitForWindow(process->Id(), core::names::kTaskbarHostClass, 1s))
    ::PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_EQ(process->WaitForExit(60s), std::optional<DWORD>(0));
}

bool Contains(const std::wstring& text, const std::wstring& part) {
  return text.find(part) != std::wstring::npos;
}

std::wstring UserTempFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  ::GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  return std::wstring(windows) + L"\\Temp\\";
}

// What "/uninstall" from the installed copy may have left in the temporary folders: "slj*.tmp".
std::vector<std::wstring> TemporaryCopies() {
  std::vector<std::wstring> copies;
  for (const std::wstring& folder : {UserTempFolder(), SystemTempFolder()}) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((folder + L"slj*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      copies.push_back(folder + found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  return copies;
}

bool RunsElevated() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const platform::UniqueHandleValue owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return ::GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
         elevation.TokenIsElevated;
}

// What Windows deletes at its next start, in capitals: paths in any case name the same file.
std::wstring PendingRemovals() {
  const wchar_t* key = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  DWORD size = 0;
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS)
    return L"";
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, key, L"PendingFileRenameOperations", RRF_RT_REG_MULTI_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS)
    return L"";
  ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

std::wstring Upper(std::wstring text) {
  ::CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The removals queued for Windows' next start that lie in the folder.
std::vector<std::wstring> PendingRemovalsIn(const std::wstring& folder) {
  const std::wstring pending = PendingRemovals();
  std::vector<std::wstring> found;
  for (size_t at = 0; at < pending.size();) {
    const size_t end = std::min(pending.find(L'\0', at), pending.size());
    const std::wstring path = pending.substr(at, end - at);
    if (Contains(path, Upper(folder))) found.push_back(path);
    at = end + 1;
  }
  return found;
}

class Uninstall : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = UserName();
    ASSERT_FALSE(user_.empty());
    ASSERT_NE(user_.find(L' '), std::wstring::npos)
        << "each case runs as a user of its own, named with a space";
    profile_ = L"C:\\users\\" + user_;
    RemoveTree(profile_);
    ClearRegistry();
    ASSERT_TRUE(::CreateDirectoryW(profile_.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(Desktop().c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW((profile_ + L"\\Downloads").c_str(), nullptr));
    ASSERT_EQ(platform::SpecialFolderPath(CSIDL_PROFILE).value_or(L"?"), profile_);
    ASSERT_TRUE(::CopyFileW(BuiltExe().c_str(), Downloaded().c_str(), FALSE));
  }
  void TearDown() override {
    RemoveTree(profile_);
    ClearRegistry();
  }

  static void ClearRegistry() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, core::names::kUninstallKey);
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey.c_str(), L"SLJYAutoRun");
    ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey.c_str(), L"AnotherProgram");
    for (const browser::FeatureSetting& setting : browser::kFeatureSettings)
      for (const wchar_t* name : {L"sljy.exe", L"sljy (1).exe", L"another.exe"})
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, (kFeatureRoot + setting.feature).c_str(), name);
  }

  std::wstring Desktop() const { return profile_ + L"\\Desktop"; }
  std::wstring Shortcut() const { return Desktop() + L"\\" + kShortcutFile; }
  std::wstring BrandFolder() const { return profile_ + L"\\brindle"; }
  std::wstring InstallFolder() const { return profile_ + L"\\brindle\\SLJYGame"; }
  std::wstring InstalledCopy() const { return profile_ + L"\\brindle\\SLJYGame\\sljy.exe"; }
  std::wstring Downloaded() const { return profile_ + L"\\Downloads\\" + kDownloadedName; }
  static std::wstring BuiltExe() { return test_support::FromUnixPath(SLJY_EXE_UNIX_PATH); }
  static std::wstring Entry() { return std::wstring(L"") + core::names::kUninstallKey; }

  // A start from the downloaded copy installs the program. The installed copy's own browser
  // settings are there as after a start of it, and start with Windows is switched on for `autoRun`
  // as the game window's menu does it (the path as it is, unquoted).
  void InstallByStarting(const std::wstring& autoRun) {
    RunLauncherOnce(Downloaded());
    ASSERT_TRUE(platform::FileExists(InstalledCopy()));
    ASSERT_TRUE(KeyExists(Entry()));
    for (const browser::FeatureSetting& setting : browser::kFeatureSettings)
      SetDword(kFeatureRoot + setting.feature, L"sljy.exe", static_cast<DWORD>(setting.value));
    SetText(kRunKey, L"SLJYAutoRun", autoRun);
  }

  std::wstring UninstallString() const {
    const auto value = ReadValue(Entry(), L"UninstallString");
    return value ? value->Text() : L"";
  }

  // The command line's exit code, once its first process has ended.
  std::optional<DWORD> Run(const std::wstring& commandLine) {
    return test_support::RunAndWait(commandLine, 90s);
  }

  void ExpectEverythingThere() {
    EXPECT_TRUE(platform::FileExists(InstalledCopy()));
    EXPECT_TRUE(platform::FileExists(Shortcut()));
    EXPECT_TRUE(KeyExists(Entry()));
    EXPECT_TRUE(ReadValue(kRunKey, L"SLJYAutoRun"));
    for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
      EXPECT_TRUE(ReadValue(kFeatureRoot + setting.feature, L"sljy.exe")) << setting.feature;
      EXPECT_TRUE(ReadValue(kFeatureRoot + setting.feature, kDownloadedName)) << setting.feature;
    }
  }

  void ExpectEverythingGone() {
    EXPECT_FALSE(platform::FileExists(InstalledCopy()));
    EXPECT_FALSE(platform::FolderExists(InstallFolder()));
    EXPECT_FALSE(platform::FileExists(Shortcut()));
    EXPECT_FALSE(KeyExists(Entry()));
    EXPECT_FALSE(ReadValue(kRunKey, L"SLJYAutoRun"));
    // Under every name the program ran as: the installed copy's and the downloaded copy's.
    for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
      EXPECT_FALSE(ReadValue(kFeatureRoot + setting.feature, L"sljy.exe")) << setting.feature;
      EXPECT_FALSE(ReadValue(kFeatureRoot + setting.feature, kDownloadedName)) << setting.feature;
    }
  }

  std::wstring user_;
  std::wstring profile_;
};

std::optional<SeenDialog> SeenWith(DialogWatcher& watcher, const std::wstring& text) {
  for (const SeenDialog& dialog : watcher.Seen())
    if (Contains(dialog.text, text)) return dialog;
  return std::nullopt;
}

void ExpectQuestion(const SeenDialog& dialog) {
  EXPECT_EQ(dialog.caption, L"提示");
  EXPECT_EQ(dialog.text, kQuestion);
  // Which icon it shows can be told only inside its own process (icon handles are per process);
  // the question goes through the program's one question box, tested where it is made.
  EXPECT_EQ(dialog.buttons, (std::vector<int>{IDOK, IDCANCEL}));
}

}  // namespace

TEST_F(Uninstall, EntryFollowsTheInstalledCopy) {
  InstallByStarting(L"");
  ASSERT_NE(InstalledCopy().find(L' '), std::wstring::npos);

  const std::wstring uninstall = UninstallString();
  EXPECT_EQ(uninstall, L"\"" + InstalledCopy() + L"\" /uninstall");
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&::LocalFree)> args(::CommandLineToArgvW(uninstall.c_str(), &count),
                                                             &::LocalFree);
  ASSERT_EQ(count, 2) << "the path with its spaces is one argument";
  EXPECT_EQ(args.get()[0], InstalledCopy());
  EXPECT_STREQ(args.get()[1], L"/uninstall");

  const auto text = [&](const wchar_t* name) {
    const auto value = ReadValue(Entry(), name);
    EXPECT_TRUE(value && value->type == REG_SZ) << name;
    return value ? value->Text() : L"";
  };
  const auto dword = [&](const wchar_t* name) {
    const auto value = ReadValue(Entry(), name);
    EXPECT_TRUE(value && value->type == REG_DWORD) << name;
    return value ? value->Dword() : 0;
  };
  EXPECT_EQ(text(L"DisplayName"), L"ORVELIA霜林紀元");
  EXPECT_EQ(text(L"DisplayIcon"), InstalledCopy() + L",0");
  EXPECT_EQ(text(L"InstallLocation"), InstallFolder());
  EXPECT_EQ(text(L"Publisher"), L"Brindle");
  EXPECT_EQ(text(L"DisplayVersion"), L"1.0.0.0");
  WIN32_FILE_ATTRIBUTE_DATA copy{};
  ASSERT_TRUE(::GetFileAttributesExW(InstalledCopy().c_str(), GetFileExInfoStandard, &copy));
  EXPECT_EQ(dword(L"EstimatedSize"), (copy.nFileSizeLow + 1023) / 1024);
  EXPECT_EQ(dword(L"NoModify"), 1u);
  EXPECT_EQ(dword(L"NoRepair"), 1u);

  // Refreshed at the next start, here from the installed copy itself.
  SetText(Entry(), L"UninstallString", L"C:\\elsewhere\\old.exe /uninstall");
  SetText(Entry(), L"InstallLocation", L"C:\\elsewhere");
  ::RegDeleteKeyValueW(HKEY_CURRENT_USER, Entry().c_str(), L"DisplayName");
  SetDword(Entry(), L"NoRepair", 0);
  RunLauncherOnce(InstalledCopy());
  EXPECT_EQ(UninstallString(), L"\"" + InstalledCopy() + L"\" /uninstall");
  EXPECT_EQ(text(L"InstallLocation"), InstallFolder());
  EXPECT_EQ(text(L"DisplayName"), L"ORVELIA霜林紀元");
  EXPECT_EQ(dword(L"NoRepair"), 1u);
}

TEST_F(Uninstall, CancelChangesNothing) {
  InstallByStarting(InstalledCopy());
  DialogWatcher watcher(IDCANCEL, DialogWatcher::kEveryOtherProcess);
  // As the list of installed programs starts it.
  EXPECT_EQ(Run(UninstallString()), std::optional<DWORD>(1));
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u) << "the question alone";
  ExpectQuestion(seen[0]);
  std::this_thread::sleep_for(1s);  // nothing left running that could still remove a piece
  ExpectEverythingThere();
  EXPECT_TRUE(platform::FileExists(Downloaded()));
}

TEST_F(Uninstall, FromTheInstalledCopyWhileALauncherRuns) {
  InstallByStarting(InstalledCopy());
  ASSERT_TRUE(test_support::WriteFileText(InstallFolder() + L"\\sljy.exe.part", "left from an update"));
  SetText(kRunKey, L"AnotherProgram", L"C:\\another\\another.exe");
  SetDword(kFeatureRoot + L"FEATURE_GPU_RENDERING", L"another.exe", 1);
  const auto launcher = StartLauncher(Downloaded());
  const std::vector<std::wstring> copiesBefore = TemporaryCopies();
  // Left in the temporary folder beforehand, where the finishing copy once ran.
  const test_support::PlantedDlls planted(SLJY_PLANTED_DLLS_UNIX_PATH, UserTempFolder());
  ASSERT_TRUE(planted.Planted());

  DialogWatcher watcher(IDOK, DialogWatcher::kEveryOtherProcess);
  // The installed copy hands the removal of its own file to a temporary copy and ends.
  EXPECT_EQ(Run(UninstallString()), std::optional<DWORD>(0));
  EXPECT_EQ(launcher->WaitForExit(30s), std::optional<DWORD>(0)) << "the running launcher was asked to end";
  ASSERT_TRUE(WaitUntil([&] { return SeenWith(watcher, kRemoved).has_value(); }, 60s));
  const auto question = SeenWith(watcher, kQuestion);
  ASSERT_TRUE(question);
  ExpectQuestion(*question);
  EXPECT_EQ(watcher.Seen().size(), 2u);

  ExpectEverythingGone();
  EXPECT_FALSE(platform::FolderExists(BrandFolder())) << "nothing else was in it";
  EXPECT_TRUE(platform::FileExists(Downloaded())) << "not ours to remove";
  EXPECT_TRUE(ReadValue(kRunKey, L"AnotherProgram"));
  EXPECT_TRUE(ReadValue(kFeatureRoot + L"FEATURE_GPU_RENDERING", L"another.exe"));

  // The finishing copy ran from a new folder of its own. An elevated one (Wine runs us with an
  // administrator's full token) makes it in Windows' temporary folder, where the user cannot change
  // it, and asks Windows to delete the copy and the folder at its next start.
  EXPECT_EQ(planted.Loads(), std::vector<std::wstring>{});
  std::vector<std::wstring> folders;
  for (const std::wstring& copy : TemporaryCopies())
    if (std::find(copiesBefore.begin(), copiesBefore.end(), copy) == copiesBefore.end())
      folders.push_back(copy);
  ASSERT_EQ(folders.size(), 1u);
  ASSERT_TRUE(platform::FolderExists(folders[0])) << "a folder, not the copy itself";
  EXPECT_EQ(core::ExtractFilePath(folders[0]), RunsElevated() ? SystemTempFolder() : UserTempFolder());
  const std::wstring copy = folders[0] + L"\\sljy.exe";
  // The copy has ended once its file can go.
  EXPECT_TRUE(WaitUntil([&] { return ::DeleteFileW(copy.c_str()) != FALSE; }, 30s));
  if (RunsElevated()) {
    EXPECT_TRUE(Contains(PendingRemovals(), Upper(copy)));
    EXPECT_TRUE(Contains(PendingRemovals(), Upper(folders[0]) + L'\0'));
  }
  EXPECT_TRUE(::RemoveDirectoryW(folders[0].c_str())) << "nothing else was put in it";
  EXPECT_EQ(PendingRemovalsIn(profile_), std::vector<std::wstring>{});
}

TEST_F(Uninstall, FromADownloadedCopy) {
  // Start with Windows as another writer might store it: quoted.
  InstallByStarting(L"\"" + InstalledCopy() + L"\"");
  ASSERT_TRUE(::CreateDirectoryW((BrandFolder() + L"\\Other").c_str(), nullptr));
  ASSERT_TRUE(test_support::WriteFileText(BrandFolder() + L"\\Other\\keep.txt", "another game's"));

  DialogWatcher watcher(IDOK, DialogWatcher::kEveryOtherProcess);
  ChildProcess process(Downloaded(), L"-UNINSTALL");
  EXPECT_EQ(process.WaitForExit(90s), std::optional<DWORD>(0));
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u);
  ExpectQuestion(seen[0]);
  EXPECT_EQ(seen[1].text, kRemoved);
  EXPECT_EQ(seen[1].buttons, std::vector<int>{IDOK});

  ExpectEverythingGone();
  EXPECT_EQ(test_support::ReadFileBytes(BrandFolder() + L"\\Other\\keep.txt"),
            std::optional<std::string>("another game's"))
      << "the brand folder goes only when empty";
  EXPECT_TRUE(platform::FileExists(Downloaded()));
}

// A player may move a folder elsewhere and leave a link (a junction on Windows) in its place. A link
// goes as a link at most and is never walked: what lies behind it stays, the brand folder with the
// other games' folders under it above all. What cannot go that way is reported, and the entry kept.
TEST_F(Uninstall, ALinkInPlaceOfAFolderIsNotFollowed) {
  enum class Linked { BrandFolder, InstallFolder, FolderInside };
  struct Case {
    const char* what;
    Linked linked;
  };
  const Case cases[] = {
      {"the brand folder moved elsewhere", Linked::BrandFolder},
      {"the install folder moved elsewhere", Linked::InstallFolder},
      {"a link inside the install folder", Linked::FolderInside},
  };
  const std::wstring elsewhere = profile_ + L"\\elsewhere";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InstallByStarting(InstalledCopy());
    ASSERT_TRUE(::CreateDirectoryW((BrandFolder() + L"\\Other").c_str(), nullptr));
    ASSERT_TRUE(test_support::WriteFileText(BrandFolder() + L"\\Other\\keep.txt", "another game's"));
    test_support::FolderLinks links;
    std::wstring link;  // the link's path, and the files that must stay behind it
    std::vector<std::wstring> kept;
    switch (c.linked) {
      case Linked::BrandFolder:
        ASSERT_TRUE(::MoveFileW(BrandFolder().c_str(), elsewhere.c_str()));
        ASSERT_TRUE(links.Make(elsewhere, profile_, L"brindle"));
        link = BrandFolder();
        kept = {elsewhere + L"\\Other\\keep.txt", elsewhere + L"\\SLJYGame\\sljy.exe"};
        break;
      case Linked::InstallFolder:
        ASSERT_TRUE(::MoveFileW(InstallFolder().c_str(), elsewhere.c_str()));
        ASSERT_TRUE(links.Make(elsewhere, BrandFolder(), L"SLJYGame"));
        link = InstallFolder();
        kept = {elsewhere + L"\\sljy.exe", BrandFolder() + L"\\Other\\keep.txt"};
        break;
      case Linked::FolderInside:
        ASSERT_TRUE(::CreateDirectoryW(elsewhere.c_str(), nullptr));
        ASSERT_TRUE(test_support::WriteFileText(elsewhere + L"\\save.dat", "a saved game"));
        ASSERT_TRUE(links.Make(elsewhere, InstallFolder(), L"Saves"));
        link = InstallFolder() + L"\\Saves";
        kept = {elsewhere + L"\\save.dat", BrandFolder() + L"\\Other\\keep.txt"};
        break;
    }
    ASSERT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "Wine shows the link";

    DialogWatcher watcher(IDOK, DialogWatcher::kEveryOtherProcess);
    const auto exitCode = Run(L"\"" + Downloaded() + L"\" /uninstall");
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    const std::wstring& report = seen[1].text;
    for (const std::wstring& file : kept)
      EXPECT_TRUE(platform::FileExists(file)) << testing::PrintToString(file);
    EXPECT_FALSE(platform::FileExists(Shortcut()));
    EXPECT_FALSE(ReadValue(kRunKey, L"SLJYAutoRun"));
    // Windows removes a junction opened as itself; Wine opens what a symbolic link points at, so
    // there the link is reported as left.
    const bool linkThere = ::GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (linkThere) {
      EXPECT_TRUE(Contains(report, link)) << testing::PrintToString(report);
    }
    if (c.linked == Linked::BrandFolder) {
      EXPECT_TRUE(linkThere) << "the brand folder goes only as a real, empty folder";
      EXPECT_TRUE(Contains(report, InstallFolder())) << testing::PrintToString(report);
    }
    if (c.linked == Linked::FolderInside) {
      EXPECT_FALSE(platform::FileExists(InstalledCopy())) << "the rest goes";
    }
    const bool folderStays = c.linked == Linked::BrandFolder || linkThere;
    EXPECT_EQ(KeyExists(Entry()), folderStays)
        << "kept while the install folder stays, to run the removal again";
    EXPECT_EQ(exitCode, std::optional<DWORD>(linkThere ? 2 : 0));
    EXPECT_EQ(PendingRemovalsIn(profile_), std::vector<std::wstring>{});

    ASSERT_TRUE(links.RemoveAll());
    RemoveTree(BrandFolder());
    RemoveTree(elsewhere);
    ClearRegistry();
  }
}

TEST_F(Uninstall, ALockedPieceIsReportedAndTheRestGoes) {
  InstallByStarting(Downloaded());
  ASSERT_TRUE(::DeleteFileW(Shortcut().c_str())) << "a piece the player removed already";
  {
    // Held open without delete sharing, as a virus scanner or a file viewer might hold it.
    const platform::UniqueFileHandle held(::CreateFileW(InstalledCopy().c_str(), GENERIC_READ,
                                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    DialogWatcher watcher(IDOK, DialogWatcher::kEveryOtherProcess);
    const auto exitCode = Run(L"\"" + Downloaded() + L"\" /uninstall");
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    const std::wstring& report = seen[1].text;
    EXPECT_TRUE(Contains(report, InstalledCopy())) << "the locked copy is named";
    EXPECT_FALSE(Contains(report, kShortcutFile)) << "a missing piece is no failure";
    EXPECT_FALSE(Contains(report, L"FeatureControl"));
    // Windows lets the removal wait for its next start where the user may ask for that, but never
    // from an elevated process in a folder the user can write; otherwise the copy, its folder and
    // the entry that can remove them later stay.
    if (RunsElevated()) {
      EXPECT_FALSE(Contains(report, L"以下項目將於下次啟動Windows時移除"));
      EXPECT_EQ(PendingRemovalsIn(profile_), std::vector<std::wstring>{});
    }
    if (Contains(report, L"以下項目將於下次啟動Windows時移除")) {
      EXPECT_EQ(exitCode, std::optional<DWORD>(0));
      EXPECT_FALSE(KeyExists(Entry()));
    } else {
      EXPECT_EQ(exitCode, std::optional<DWORD>(2));
      EXPECT_TRUE(Contains(report, L"以下項目未能移除"));
      EXPECT_TRUE(KeyExists(Entry()));
    }
    EXPECT_TRUE(platform::FileExists(InstalledCopy()));
  }
  EXPECT_FALSE(ReadValue(kRunKey, L"SLJYAutoRun"));
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
    EXPECT_FALSE(ReadValue(kFeatureRoot + setting.feature, L"sljy.exe")) << setting.feature;
    EXPECT_FALSE(ReadValue(kFeatureRoot + setting.feature, kDownloadedName)) << setting.feature;
  }
}

TEST_F(Uninstall, ALauncherThatDoesNotEndStopsIt) {
  InstallByStarting(InstalledCopy());
  // A taskbar host that takes no message: this thread never reads its queue.
  WNDCLASSW cls{};
  cls.lpfnWndProc = ::DefWindowProcW;
  cls.hInstance = ::GetModuleHandleW(nullptr);
  cls.lpszClassName = core::names::kTaskbarHostClass;
  ASSERT_TRUE(::RegisterClassW(&cls));
  const HWND stuck = ::CreateWindowExW(0, core::names::kTaskbarHostClass, core::names::kProductNameW,
                                       WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, cls.hInstance, nullptr);
  ASSERT_TRUE(stuck);

  DialogWatcher watcher(IDOK, DialogWatcher::kEveryOtherProcess);
  EXPECT_EQ(Run(L"\"" + Downloaded() + L"\" /uninstall"), std::optional<DWORD>(2));
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u);
  ExpectQuestion(seen[0]);
  EXPECT_EQ(seen[1].text, kStillRunning);
  ::DestroyWindow(stuck);
  ExpectEverythingThere();
}

}  // namespace sljy::win
