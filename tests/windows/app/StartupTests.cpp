// Runs the real sljy.exe in a profile of its own (Wine names the profile after the Unix user the
// test runs as) and checks what it installed, the shortcut it wrote and the windows it made.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "ArtworkLayout.h"
#include "core/ProductNames.h"
#include "windows/app/Shortcut.h"
#include "windows/platform/Handles.h"
#include "windows/platform/Shell.h"
#include "support/FolderLinks.h"
#include "support/Processes.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::ReadFileBytes;
using test_support::ReadShortcut;
using test_support::RemoveTree;

namespace {

const std::wstring kShortcutFile = L"ORVELIA霜林紀元.lnk";

std::wstring UserName() {
  wchar_t buffer[512] = {};
  ::GetEnvironmentVariableW(L"USER", buffer, 512);
  return buffer;
}

struct RunResult {
  HWND taskbarHost = nullptr;
  HWND backdrop = nullptr;
  HWND launcher = nullptr;
  HWND game = nullptr;
  bool taskbarHostShown = false;
  std::optional<DWORD> exitCode;
};

// Starts the launcher, waits until its loop runs (the main form is shown), looks at its windows,
// then closes the main form the way the taskbar would.
RunResult RunLauncher(const std::wstring& exe, const std::function<void(const RunResult&)>& inspect = {}) {
  ChildProcess process(exe);
  RunResult r;
  r.taskbarHost = test_support::WaitForWindow(process.Id(), core::names::kTaskbarHostClass, 60s);
  r.game = test_support::WaitForWindow(process.Id(), core::names::kGameWindowClass, 60s);
  r.backdrop = test_support::WaitForWindow(process.Id(), core::names::kBackdropClass, 1s);
  r.launcher = test_support::WaitForWindow(process.Id(), core::names::kLauncherClass, 1s);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (r.taskbarHost && !::IsWindowVisible(r.taskbarHost) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  r.taskbarHostShown = r.taskbarHost && ::IsWindowVisible(r.taskbarHost);
  if (inspect) inspect(r);
  if (r.taskbarHost) ::PostMessageW(r.taskbarHost, WM_CLOSE, 0, 0);
  r.exitCode = process.WaitForExit(60s);
  return r;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    user_ = UserName();
    ASSERT_FALSE(user_.empty());
    ASSERT_NE(user_, L"root") << "each case runs as a user of its own";
    profile_ = L"C:\\users\\" + user_;
    RemoveTree(profile_);
  }
  void TearDown() override { RemoveTree(profile_); }

  void MakeProfile() {
    ASSERT_TRUE(::CreateDirectoryW(profile_.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(Desktop().c_str(), nullptr));
    ASSERT_EQ(platform::SpecialFolderPath(CSIDL_PROFILE).value_or(L"?"), profile_);
  }

  std::wstring Desktop() const { return profile_ + L"\\Desktop"; }
  std::wstring BrandFolder() const { return profile_ + L"\\brindle"; }
  std::wstring InstallFolder() const { return profile_ + L"\\brindle\\SLJYGame"; }
  std::wstring InstalledCopy() const { return profile_ + L"\\brindle\\SLJYGame\\sljy.exe"; }
  static std::wstring BuiltExe() { return test_support::FromUnixPath(SLJY_EXE_UNIX_PATH); }

  void ExpectStartedAndEnded(const RunResult& r) {
    EXPECT_TRUE(r.taskbarHost && r.backdrop && r.launcher && r.game) << "all four windows";
    EXPECT_TRUE(r.taskbarHostShown);
    EXPECT_EQ(r.exitCode, std::optional<DWORD>(0));
  }

  void ExpectInstalledAndLinked() {
    const auto copy = ReadFileBytes(InstalledCopy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, ReadFileBytes(BuiltExe()).value_or(""))
        << "the installed copy is the running executable";
    ExpectLinked();
  }

  // The one shortcut, under its full name, loaded with the shell's link object.
  void ExpectLinked() {
    std::vector<std::wstring> links;
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileW((Desktop() + L"\\*.lnk").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do links.push_back(data.cFileName);
      while (::FindNextFileW(find, &data));
      ::FindClose(find);
    }
    EXPECT_EQ(links, std::vector<std::wstring>{kShortcutFile});
    const auto link = ReadShortcut(Desktop() + L"\\" + kShortcutFile);
    ASSERT_TRUE(link) << "desktop shortcut";
    EXPECT_EQ(link->target, InstalledCopy());
    EXPECT_EQ(link->arguments, L"/n");
    EXPECT_EQ(link->workDir, InstallFolder() + L"\\");
    EXPECT_EQ(link->showCmd, SW_SHOWNORMAL);
    EXPECT_EQ(link->description, L"");
    EXPECT_EQ(link->hotKey, 0);
    EXPECT_EQ(link->iconFile, L"");
  }

  void ExpectNothingInstalled() {
    EXPECT_FALSE(platform::FolderExists(InstallFolder()));
    EXPECT_FALSE(platform::FileExists(Desktop() + L"\\" + kShortcutFile));
  }

  std::wstring user_;
  std::wstring profile_;
};

}  // namespace

TEST_F(Startup, FirstStart) {
  MakeProfile();
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  EXPECT_TRUE(platform::FolderExists(BrandFolder()));
  ExpectInstalledAndLinked();
}

TEST_F(Startup, BrandFolderPresent) {
  MakeProfile();
  ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectInstalledAndLinked();
}

TEST_F(Startup, InstallFolderPresent) {
  MakeProfile();
  ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(InstallFolder().c_str(), nullptr));
  ASSERT_TRUE(test_support::WriteFileText(InstalledCopy(), "an older launcher"));
  ASSERT_TRUE(test_support::WriteFileText(Desktop() + L"\\" + kShortcutFile, "a stale shortcut"));
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectInstalledAndLinked();
}

TEST_F(Startup, FromInstalledCopy) {
  MakeProfile();
  ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(InstallFolder().c_str(), nullptr));
  // The installed copy differs from the built one (bytes after its image, which Windows does not
  // load), so that whatever lands there shows: neither a copy of something else nor a cut file.
  const std::string installed = ReadFileBytes(BuiltExe()).value_or("") + "installed earlier";
  ASSERT_TRUE(test_support::WriteFileText(InstalledCopy(), installed));
  // The copy onto itself fails; the shortcut is written all the same.
  ExpectStartedAndEnded(RunLauncher(InstalledCopy()));
  EXPECT_EQ(ReadFileBytes(InstalledCopy()), std::optional<std::string>(installed)) << "the copy is intact";
  ExpectLinked();
}

TEST_F(Startup, FirstStartUnderAWesternCodePage) {
  // The system's code page for programs that are not Unicode cannot hold the shortcut's name.
  ASSERT_EQ(::GetACP(), 1252u);
  MakeProfile();
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectInstalledAndLinked();
}

TEST_F(Startup, BrandPathIsAFile) {
  MakeProfile();
  ASSERT_TRUE(test_support::WriteFileText(BrandFolder(), "in the way"));
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectNothingInstalled();
  EXPECT_EQ(ReadFileBytes(BrandFolder()), std::optional<std::string>("in the way"));
}

TEST_F(Startup, UnreadableProfile) {
  // No profile folder at all: the shell cannot name it.
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  // The embedded browser may make the profile's data folders; nothing of ours is there.
  EXPECT_FALSE(platform::FolderExists(BrandFolder()));
  EXPECT_FALSE(platform::FileExists(Desktop() + L"\\" + kShortcutFile));
}

TEST_F(Startup, ProfileTooDeep) {
  MakeProfile();
  ASSERT_GE(InstalledCopy().size(), static_cast<size_t>(MAX_PATH));
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  EXPECT_FALSE(platform::FolderExists(BrandFolder()));
  ExpectNothingInstalled();
}

TEST_F(Startup, WindowsAndOwners) {
  MakeProfile();
  const RunResult r = RunLauncher(BuiltExe(), [](const RunResult& r) {
    ASSERT_TRUE(r.taskbarHost && r.backdrop && r.launcher && r.game);
    EXPECT_EQ(::GetWindow(r.taskbarHost, GW_OWNER), nullptr);
    EXPECT_TRUE(::GetWindowLongW(r.taskbarHost, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    for (HWND owned : {r.backdrop, r.launcher, r.game})
      EXPECT_EQ(::GetWindow(owned, GW_OWNER), r.taskbarHost);
    wchar_t caption[64] = {};
    ::GetWindowTextW(r.taskbarHost, caption, 64);
    EXPECT_STREQ(caption, L"ORVELIA霜林紀元");
    EXPECT_TRUE(::IsWindowVisible(r.launcher));
    EXPECT_FALSE(::IsWindowVisible(r.game));
  });
  ExpectStartedAndEnded(r);
}

namespace {

void PressKey(const wchar_t* key) {
  test_support::RunAndWait(std::wstring(L"/usr/bin/xdotool key ") + key, 10s);
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

int TitleBarHeight(HWND game) {
  const HWND panel = ::FindWindowExW(game, nullptr, L"TPanel", nullptr);
  RECT r{};
  ::GetWindowRect(panel, &r);
  return r.bottom - r.top;
}

// Another program's window in front, so the keys are the system's hot keys, not the game's input.
struct ForegroundWindow {
  HWND hwnd = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0,
                                200, 100, nullptr, nullptr, nullptr, nullptr);
  ForegroundWindow() { ::SetForegroundWindow(hwnd); }
  ~ForegroundWindow() { ::DestroyWindow(hwnd); }
};

}  // namespace

TEST_F(Startup, HotKeysWorkFromAnywhereAndLeaveNothingBehind) {
  MakeProfile();
  // Global atoms outlive their process: a launcher an earlier test ended by force left its own.
  for (const wchar_t* name : {L"MyHotKey", L"MyHotKey2"})
    for (int i = 0; i < 64 && ::GlobalFindAtomW(name) != 0; ++i) ::GlobalDeleteAtom(::GlobalFindAtomW(name));
  ChildProcess process(BuiltExe());
  const HWND host = test_support::WaitForWindow(process.Id(), core::names::kTaskbarHostClass, 60s);
  const HWND game = test_support::WaitForWindow(process.Id(), core::names::kGameWindowClass, 60s);
  ASSERT_TRUE(host && game);
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(host) != FALSE; }, 30s));

  // The keys are the launcher's while it runs: another program cannot take them.
  for (const UINT key : {VK_F10, VK_F11}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(::RegisterHotKey(nullptr, 0x100, 0, key));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
    ::UnregisterHotKey(nullptr, 0x100);
  }

  ForegroundWindow other;
  PressKey(L"F10");  // the game window is hidden: F10 brings it up
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(game) != FALSE; }));
  RECT shown{};
  ::GetWindowRect(game, &shown);

  PressKey(L"F10");
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(game) && !::IsWindowVisible(host); }));

  PressKey(L"F10");
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(game) && ::IsWindowVisible(host); }));
  RECT back{};
  ::GetWindowRect(game, &back);
  EXPECT_TRUE(::EqualRect(&shown, &back)) << "same size and place";

  PressKey(L"F11");
  EXPECT_TRUE(WaitUntil([&] { return TitleBarHeight(game) == 0; }));
  PressKey(L"F11");
  EXPECT_TRUE(WaitUntil([&] { return TitleBarHeight(game) == art::TitleBar.height; }));

  PressKey(L"F10");
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(game); }));

  // Ending the program from the tray gives the keys back.
  ::PostMessageW(host, WM_CLOSE, 0, 0);
  EXPECT_EQ(process.WaitForExit(60s), std::optional<DWORD>(0));
  EXPECT_TRUE(::RegisterHotKey(nullptr, 0x100, 0, VK_F10));
  EXPECT_TRUE(::RegisterHotKey(nullptr, 0x101, 0, VK_F11));
  ::UnregisterHotKey(nullptr, 0x100);
  ::UnregisterHotKey(nullptr, 0x101);
  EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey"), 0);
  EXPECT_EQ(::GlobalFindAtomW(L"MyHotKey2"), 0);
}

TEST_F(Startup, AHotKeyTakenElsewhereStaysWithoutEffect) {
  MakeProfile();
  ASSERT_TRUE(::RegisterHotKey(nullptr, 0x100, 0, VK_F10));
  const RunResult r = RunLauncher(BuiltExe(), [](const RunResult& r) {
    PressKey(L"F10");
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(::IsWindowVisible(r.game)) << "F10 is another program's";
    EXPECT_TRUE(::IsWindowVisible(r.taskbarHost));
  });
  ::UnregisterHotKey(nullptr, 0x100);
  ExpectStartedAndEnded(r);
}

namespace {

using test_support::FolderLinks;

std::vector<std::wstring> FolderContents(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (std::wstring(data.cFileName) != L"." && std::wstring(data.cFileName) != L"..")
      names.push_back(data.cFileName);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

}  // namespace

TEST_F(Startup, ReplacesTheInstalledCopyInOneStep) {
  MakeProfile();
  ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(InstallFolder().c_str(), nullptr));
  // A second name for the old copy's data: a copy written in place would change it too, a new file
  // put in the old one's place leaves it as it was.
  const std::wstring witness = profile_ + L"\\older.exe";
  ASSERT_TRUE(test_support::WriteFileText(witness, "an older launcher"));
  ASSERT_TRUE(::CreateHardLinkW(InstalledCopy().c_str(), witness.c_str(), nullptr));

  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectInstalledAndLinked();
  EXPECT_TRUE(ReadFileBytes(witness) == std::optional<std::string>("an older launcher"))
      << "the old copy was written over in place";
  EXPECT_EQ(FolderContents(InstallFolder()), std::vector<std::wstring>{L"sljy.exe"}) << "nothing left over";
}

namespace {

// The file's identity on its volume: a file put in place of another has a new one.
std::optional<ULONGLONG> FileIdentity(const std::wstring& path) {
  const platform::UniqueFileHandle file(::CreateFileW(path.c_str(), 0,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                      nullptr, OPEN_EXISTING, 0, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
  return (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

}  // namespace

TEST_F(Startup, AnInstalledCopyOfTheSameBytesStays) {
  MakeProfile();
  ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
  ASSERT_TRUE(::CreateDirectoryW(InstallFolder().c_str(), nullptr));
  const std::string built = ReadFileBytes(BuiltExe()).value_or("");
  ASSERT_FALSE(built.empty());
  std::string oneBitOff = built;
  oneBitOff[oneBitOff.size() / 2] ^= 1;
  FILETIME builtTime{};
  {
    const platform::UniqueFileHandle file(
        ::CreateFileW(BuiltExe().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file && ::GetFileTime(file.get(), nullptr, nullptr, &builtTime));
  }
  struct Case {
    const char* what;
    const std::string& bytes;
    bool sameTime;  // the last-write time a copy of the built file has: only its bytes tell it apart
    bool stays;
  };
  for (const Case& c :
       {Case{"the same bytes", built, false, true}, Case{"one bit off, same size", oneBitOff, false, false},
        Case{"the same bytes and time", built, true, true},
        Case{"one bit off, same size and time", oneBitOff, true, false}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(test_support::WriteFileText(InstalledCopy(), c.bytes));
    if (c.sameTime) {
      const platform::UniqueFileHandle file(::CreateFileW(InstalledCopy().c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                                          nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file && ::SetFileTime(file.get(), nullptr, nullptr, &builtTime));
    }
    const std::optional<ULONGLONG> before = FileIdentity(InstalledCopy());
    ASSERT_TRUE(before);
    ExpectStartedAndEnded(RunLauncher(BuiltExe()));
    ExpectInstalledAndLinked();
    EXPECT_EQ(FileIdentity(InstalledCopy()) == before, c.stays);
    EXPECT_EQ(FolderContents(InstallFolder()), std::vector<std::wstring>{L"sljy.exe"});
  }
}

// A shortcut that already says what a start would write is left as it is; one that says anything else,
// or points at a copy this start replaced, is written again.
TEST_F(Startup, AShortcutThatSaysTheSameStays) {
  MakeProfile();
  ExpectStartedAndEnded(RunLauncher(BuiltExe()));
  ExpectInstalledAndLinked();
  const std::wstring shortcut = Desktop() + L"\\" + kShortcutFile;
  // Marked with a time long past: a shortcut written again carries the time of its writing.
  auto markOld = [&] {
    const platform::UniqueFileHandle file(::CreateFileW(shortcut.c_str(), FILE_WRITE_ATTRIBUTES,
                                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    const FILETIME old{0x256D4000, 0x01BF53EB};  // 2000-01-01
    return file && ::SetFileTime(file.get(), nullptr, nullptr, &old);
  };
  auto rewritten = [&] {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(shortcut.c_str(), GetFileExInfoStandard, &data) &&
           data.ftLastWriteTime.dwHighDateTime != 0x01BF53EB;
  };
  struct Case {
    const char* what;
    std::function<void()> before;
    bool written;
  };
  const Case cases[] = {
      {"nothing changed", [] {}, false},
      {"another working folder",
       [&] {
         app::TShortcutCfg other;
         other.Name = L"ORVELIA霜林紀元";
         other.Target = InstalledCopy();
         other.Arguments = L"/n";
         other.WorkDir = L"C:\\";
         other.ShowCmd = SW_SHOWNORMAL;
         ASSERT_TRUE(app::CreateShortcut(other, CSIDL_DESKTOP));
       },
       true},
      {"a replaced copy",
       [&] { ASSERT_TRUE(test_support::WriteFileText(InstalledCopy(), "an older launcher")); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    ASSERT_TRUE(markOld());
    ExpectStartedAndEnded(RunLauncher(BuiltExe()));
    ExpectInstalledAndLinked();
    EXPECT_EQ(rewritten(), c.written);
  }
}

TEST_F(Startup, ALinkedFolderIsNotFollowed) {
  MakeProfile();
  ASSERT_FALSE(HasFatalFailure());
  const std::wstring elsewhere = profile_ + L"\\elsewhere";
  ASSERT_TRUE(::CreateDirectoryW(elsewhere.c_str(), nullptr));
  for (const bool brandLinked : {true, false}) {
    SCOPED_TRACE(brandLinked ? "the brand folder" : "the install folder");
    FolderLinks links;
    if (brandLinked) {
      ASSERT_TRUE(links.Make(elsewhere, profile_, L"brindle"));
    } else {
      ASSERT_TRUE(::CreateDirectoryW(BrandFolder().c_str(), nullptr));
      ASSERT_TRUE(links.Make(elsewhere, BrandFolder(), L"SLJYGame"));
    }
    const std::wstring link = brandLinked ? BrandFolder() : InstallFolder();
    ASSERT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << "Wine shows the link";

    ExpectStartedAndEnded(RunLauncher(BuiltExe()));
    EXPECT_TRUE(FolderContents(elsewhere).empty()) << "nothing written through the link";
    EXPECT_FALSE(platform::FileExists(Desktop() + L"\\" + kShortcutFile));
    ASSERT_TRUE(links.RemoveAll());
    RemoveTree(BrandFolder());
  }
}

namespace {

int CountWindowsOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    int count = 0;
  } search{className};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t name[64] = {};
        ::GetClassNameW(window, name, 64);
        if (::lstrcmpiW(name, s->className) == 0) ++s->count;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.count;
}

}  // namespace

// The player minimised the launcher and starts the program again (the shortcut clicked twice, or start
// with Windows plus a click): the running launcher comes back, and the second start ends.
TEST_F(Startup, ASecondStartBringsTheRunningLauncherBack) {
  MakeProfile();
  std::optional<DWORD> secondExit;
  bool back = false;
  int hosts = 0;
  const RunResult r = RunLauncher(BuiltExe(), [&](const RunResult& r) {
    ASSERT_TRUE(r.taskbarHost && r.launcher);
    ::ShowWindow(r.taskbarHost, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil([&] { return ::IsIconic(r.taskbarHost) != FALSE; }));
    ChildProcess second(BuiltExe());
    secondExit = second.WaitForExit(30s);
    back = WaitUntil([&] { return !::IsIconic(r.taskbarHost) && ::IsWindowVisible(r.launcher); });
    hosts = CountWindowsOfClass(core::names::kTaskbarHostClass);
  });
  ExpectStartedAndEnded(r);
  EXPECT_EQ(secondExit, std::optional<DWORD>(0)) << "the second start ends by itself";
  EXPECT_TRUE(back) << "the running launcher is restored";
  EXPECT_EQ(hosts, 1) << "one launcher";
}

}  // namespace sljy::win
