/*
 * Checks how a shortcut configuration becomes a .lnk file, using real files in temporary folders
 * and on the desktop. Most tests fill a TShortcutCfg through InFolder, save it with CreateShortcut
 * and load the file again with ReadShortcut, so they judge what reached the disk. The failure
 * cases list the folder with FilesIn to show that no file was left. The last test asks
 * ShortcutIsCurrent whether a saved link still matches a configuration. COM state belongs to the
 * thread, so the tests that initialise it also undo it.
 */
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "windows/app/Shortcut.h"
#include "windows/platform/Shell.h"
#include "support/Windows.h"

namespace sljy::win {

using app::CreateShortcut;
using app::TShortcutCfg;
using test_support::ReadShortcut;
using test_support::TempFolder;

namespace {

// Lists files and subfolders alike. A folder that cannot be searched gives the same empty list as
// an empty one.
std::vector<std::wstring> FilesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    // Both entries turn up in an ordinary folder's listing; without this test an empty folder
    // would not give an empty list.
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  return names;
}

// Fields not set here keep the defaults of TShortcutCfg. The folder counts only when the caller
// passes -1 as the special folder.
TShortcutCfg InFolder(const std::wstring& folder, const std::wstring& name) {
  TShortcutCfg cfg;
  cfg.Name = name;
  cfg.Folder = folder;
  cfg.Target = L"C:\\windows\\notepad.exe";
  return cfg;
}

}  // namespace

TEST(Shortcut, EveryFieldIsWrittenAndReadsBack) {
  TempFolder folder(L"fields");
  const std::wstring icon = folder.path() + L"\\game.ico";
  // The icon file only has to exist for its path to be stored; its content need not be an icon.
  ASSERT_TRUE(test_support::WriteFileText(icon, "not really an icon"));

  TShortcutCfg cfg = InFolder(folder.path(), L"Launcher");
  cfg.Arguments = L"/n -x";
  cfg.IconFile = icon;
  cfg.IconIndex = 3;
  cfg.WorkDir = L"C:\\windows\\";
  cfg.Description = L"Frost and forest";
  // The low byte is the key and the high byte the modifiers: F9 (0x78) with Control (2) and Alt
  // (4) gives 0x0678.
  cfg.HotKey = MAKEWORD(VK_F9, HOTKEYF_CONTROL | HOTKEYF_ALT);
  cfg.ShowCmd = SW_SHOWMAXIMIZED;
  ASSERT_TRUE(CreateShortcut(cfg, -1));

  const auto link = ReadShortcut(folder.path() + L"\\Launcher.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, cfg.Target);
  EXPECT_EQ(link->arguments, cfg.Arguments);
  EXPECT_EQ(link->workDir, cfg.WorkDir);
  EXPECT_EQ(link->description, cfg.Description);
  EXPECT_EQ(link->iconFile, icon);
  EXPECT_EQ(link->iconIndex, 3);
  EXPECT_EQ(link->hotKey, cfg.HotKey);
  EXPECT_EQ(link->showCmd, SW_SHOWMAXIMIZED);
}

TEST(Shortcut, EmptyOptionalFieldsKeepTheLinkObjectsDefaults) {
  TempFolder folder(L"defaults");
  TShortcutCfg cfg = InFolder(folder.path(), L"Plain");
  cfg.Target.clear();
  cfg.IconFile = folder.path() + L"\\missing.ico";  // does not exist: no icon is set
  // Without an icon file the index is dropped too, so 0 is read back below and not 7.
  cfg.IconIndex = 7;
  ASSERT_TRUE(CreateShortcut(cfg, -1));

  const auto link = ReadShortcut(folder.path() + L"\\Plain.lnk");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, L"");
  EXPECT_EQ(link->arguments, L"");
  EXPECT_EQ(link->iconFile, L"");
  EXPECT_EQ(link->iconIndex, 0);
  EXPECT_EQ(link->hotKey, 0);
  EXPECT_EQ(link->showCmd, SW_SHOWNORMAL);
}

TEST(Shortcut, ExactlyOneBackslashSeparatesFolderAndName) {
  for (const wchar_t* suffix : {L"", L"\\"}) {
    SCOPED_TRACE(suffix);
    // Made anew for each suffix, because the listing below must hold this pass's link alone.
    TempFolder folder(L"separator");
    TShortcutCfg cfg = InFolder(folder.path() + suffix, L"Sep");
    ASSERT_TRUE(CreateShortcut(cfg, -1));
    EXPECT_EQ(FilesIn(folder.path()), std::vector<std::wstring>{L"Sep.lnk"});
    EXPECT_TRUE(ReadShortcut(folder.path() + L"\\Sep.lnk"));
  }
}

TEST(Shortcut, MissingFolderGivesFalseAndWritesNothing) {
  TempFolder folder(L"missing");
  TShortcutCfg cfg = InFolder(folder.path() + L"\\absent", L"Nowhere");
  EXPECT_FALSE(CreateShortcut(cfg, -1));
  // Lists the parent, so creating the absent folder would fail the test as well.
  EXPECT_TRUE(FilesIn(folder.path()).empty());
}

// The folder exists and the path is short, so it is the save itself that fails.
TEST(Shortcut, ASaveThatFailsGivesFalse) {
  TempFolder folder(L"savefails");
  // A folder stands where the file would go.
  ASSERT_TRUE(::CreateDirectoryW((folder.path() + L"\\Taken.lnk").c_str(), nullptr));
  EXPECT_FALSE(CreateShortcut(InFolder(folder.path(), L"Taken"), -1));
}

TEST(Shortcut, SpecialFolderZeroIsTheDesktop) {
  const auto desktop = platform::SpecialFolderPath(CSIDL_DESKTOP);
  ASSERT_TRUE(desktop);
  const std::wstring file = *desktop + L"\\sljy-desktop-test.lnk";
  ::DeleteFileW(file.c_str());
  TShortcutCfg cfg;
  cfg.Name = L"sljy-desktop-test";
  cfg.Target = L"C:\\windows\\notepad.exe";
  cfg.Folder = L"C:\\this folder is not used";
  // CSIDL_DESKTOP is 0, so zero must count as a real special folder; only then is cfg.Folder
  // ignored.
  ASSERT_TRUE(CreateShortcut(cfg, CSIDL_DESKTOP));
  // Read before the file is deleted, and checked only afterwards, so a failed assertion leaves no
  // link on the desktop.
  const auto link = ReadShortcut(file);
  ::DeleteFileW(file.c_str());
  ASSERT_TRUE(link);
  EXPECT_EQ(link->target, cfg.Target);
}

TEST(Shortcut, PathsBeyondMaxPathAreRefusedWithoutWriting) {
  TempFolder folder(L"long");
  // A real folder deep enough that folder + "\" + name + ".lnk" passes MAX_PATH.
  std::wstring deep = folder.path();
  // CreateDirectoryW makes one level at a time, and each level adds 31 characters. A start of 60
  // ends at 215.
  while (deep.size() < 200) {
    deep += L"\\" + std::wstring(30, L'f');
    ASSERT_TRUE(::CreateDirectoryW(deep.c_str(), nullptr));
  }
  // MAX_PATH (260) includes the terminating null. With a folder of 215 characters, room is 39: 215
  // + 1 + 39 + 4 = 259, the longest path that fits.
  const size_t room = MAX_PATH - 1 - deep.size() - 1 - 4;  // longest name that still fits
  struct Case {
    size_t nameLength;
    bool saved;
  };
  for (const Case c : {Case{room, true}, Case{room + 1, false}, Case{room + 200, false}}) {
    SCOPED_TRACE(c.nameLength);
    const std::wstring name(c.nameLength, L'n');
    EXPECT_EQ(CreateShortcut(InFolder(deep, name), -1), c.saved);
    EXPECT_EQ(FilesIn(deep).size(), c.saved ? 1u : 0u);
    // The next case counts the files in the same folder and expects none, so the saved link has to
    // go first.
    test_support::RemoveTree(deep + L"\\" + name + L".lnk");
  }
}

TEST(Shortcut, WorksWhenComIsAlreadyInitialisedAndStaysBalanced) {
  ASSERT_EQ(::CoInitialize(nullptr), S_OK);
  TempFolder folder(L"com");
  EXPECT_TRUE(CreateShortcut(InFolder(folder.path(), L"Com"), -1));
  // Still initialised once by us: one uninitialise leaves the thread without COM again.
  ::CoUninitialize();
  // S_OK means the thread had no COM; an initialisation left over from CreateShortcut would give
  // S_FALSE here.
  EXPECT_EQ(::CoInitialize(nullptr), S_OK);
  ::CoUninitialize();
}

TEST(Shortcut, MultithreadedApartmentOnTheThreadGivesFalse) {
  // A thread's apartment type is fixed while COM is initialised: asking for a single-threaded one
  // now fails with RPC_E_CHANGED_MODE.
  ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  TempFolder folder(L"mta");
  EXPECT_FALSE(CreateShortcut(InFolder(folder.path(), L"Mta"), -1));
  EXPECT_TRUE(FilesIn(folder.path()).empty());
  ::CoUninitialize();
}

// The start-up leaves a shortcut that already says everything as it is; any field that differs from
// what a save would write, or a link that is not there, has it written again.
TEST(Shortcut, IsCurrentOnlyWhileEveryFieldIsWhatASaveWouldWrite) {
  TempFolder folder(L"current");
  const std::wstring icon = folder.path() + L"\\game.ico";
  ASSERT_TRUE(test_support::WriteFileText(icon, "not really an icon"));
  TShortcutCfg written = InFolder(folder.path(), L"Launcher");
  written.Arguments = L"/n";
  written.IconFile = icon;
  written.IconIndex = 2;
  written.WorkDir = L"C:\\windows\\";
  written.Description = L"Frost";
  written.HotKey = MAKEWORD(VK_F9, HOTKEYF_CONTROL);
  written.ShowCmd = SW_SHOWNORMAL;
  EXPECT_FALSE(app::ShortcutIsCurrent(written, -1)) << "not written yet";
  ASSERT_TRUE(CreateShortcut(written, -1));
  EXPECT_TRUE(app::ShortcutIsCurrent(written, -1));

  struct Case {
    const char* what;
    void (*change)(TShortcutCfg&);
  };
  // Two cases work indirectly. With the icon gone a save would store no icon, which differs from
  // the link on disk; with another name the file looked for does not exist.
  const Case cases[] = {
      {"target", [](TShortcutCfg& c) { c.Target = L"C:\\windows\\regedit.exe"; }},
      {"arguments", [](TShortcutCfg& c) { c.Arguments = L"/m"; }},
      {"no arguments", [](TShortcutCfg& c) { c.Arguments.clear(); }},
      {"icon index", [](TShortcutCfg& c) { c.IconIndex = 3; }},
      {"icon gone", [](TShortcutCfg& c) { c.IconFile += L".missing"; }},
      {"working folder", [](TShortcutCfg& c) { c.WorkDir = L"C:\\"; }},
      {"description", [](TShortcutCfg& c) { c.Description = L"Forest"; }},
      {"hot key", [](TShortcutCfg& c) { c.HotKey = 0; }},
      {"show state", [](TShortcutCfg& c) { c.ShowCmd = SW_SHOWMINNOACTIVE; }},
      {"name", [](TShortcutCfg& c) { c.Name = L"Other"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy each time, so exactly one field differs from the written link.
    TShortcutCfg changed = written;
    c.change(changed);
    EXPECT_FALSE(app::ShortcutIsCurrent(changed, -1));
  }
  // Show state 0 sets nothing: the link object's default, which is the one written.
  TShortcutCfg defaultShow = written;
  defaultShow.ShowCmd = 0;
  EXPECT_TRUE(app::ShortcutIsCurrent(defaultShow, -1));
}

}  // namespace sljy::win
