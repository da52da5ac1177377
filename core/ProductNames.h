// The names other programs, the registry and the file system see. Each is written once here: the
// installer, the uninstaller, the single-instance lock and both shells must agree on them, and a
// name changed in one place only would leave the other places finding nothing.
#pragma once

// The pieces the longer names are put together from, so that both widths come from one literal.
#define SLJY_PRODUCT_NAME "ORVELIA霜林紀元"
#define SLJY_BRAND_FOLDER "brindle"
#define SLJY_GAME_FOLDER "SLJYGame"
#define SLJY_EXECUTABLE_STEM "sljy"

namespace sljy::core::names {

// Both shells.

// The program's name where the desktop shows it: the shortcut or desktop entry, the list of
// installed programs, and the taskbar host's caption, by which the uninstaller finds a launcher.
inline constexpr char kProductName[] = SLJY_PRODUCT_NAME;
inline constexpr wchar_t kProductNameW[] = L"" SLJY_PRODUCT_NAME;

// The folders the program keeps itself in: <profile or data folder>\brindle\SLJYGame.
inline constexpr char kBrandFolder[] = SLJY_BRAND_FOLDER;
inline constexpr wchar_t kBrandFolderW[] = L"" SLJY_BRAND_FOLDER;
inline constexpr char kGameFolder[] = SLJY_GAME_FOLDER;
inline constexpr wchar_t kGameFolderW[] = L"" SLJY_GAME_FOLDER;

// The executable's name without its extension: the Linux program's file name and window class, and
// the Windows program's title.
inline constexpr char kExecutableStem[] = SLJY_EXECUTABLE_STEM;
inline constexpr wchar_t kExecutableStemW[] = L"" SLJY_EXECUTABLE_STEM;

// Windows.

// The installed copy's file name, and the name of the copy that finishes a removal.
inline constexpr wchar_t kExecutableFile[] = L"" SLJY_EXECUTABLE_STEM ".exe";
// The desktop shortcut's file: the product's name.
inline constexpr wchar_t kShortcutFile[] = L"" SLJY_PRODUCT_NAME ".lnk";
// The windows' classes. A later start and the uninstaller look the launcher up by the taskbar host's.
inline constexpr wchar_t kTaskbarHostClass[] = L"TForm6";
inline constexpr wchar_t kBackdropClass[] = L"TForm3";
inline constexpr wchar_t kLauncherClass[] = L"TForm1";
inline constexpr wchar_t kGameWindowClass[] = L"TForm2";
// The plain windows in which the portal's pages that a game page opens (payment, events) show.
inline constexpr wchar_t kPageWindowClass[] = L"TPageWindow";
// The backdrop's caption, the name lists of windows show for it.
inline constexpr wchar_t kBackdropCaption[] = L"Form3";
// One launcher per session: each signed-in user has launchers of their own. The lock lives in a
// private namespace bounded by the user's SID, under this name (the boundary's and the namespace's),
// where the system offers one: no program of another user can take the lock's name there.
inline constexpr wchar_t kInstanceNamespace[] = L"" SLJY_BRAND_FOLDER "-" SLJY_GAME_FOLDER;
// The lock's name inside that namespace, followed by the session's number.
inline constexpr wchar_t kInstanceMutexInNamespace[] = L"Launcher-";
// The lock's name where the system offers no private namespace.
inline constexpr wchar_t kInstanceMutex[] = L"Local\\" SLJY_BRAND_FOLDER "-" SLJY_GAME_FOLDER;
// The global atoms of the system-wide hot keys.
inline constexpr wchar_t kBossKeyAtom[] = L"MyHotKey";
inline constexpr wchar_t kFullScreenKeyAtom[] = L"MyHotKey2";
// The folders "slj????.tmp" in a temporary folder that the copy finishing a removal runs from.
inline constexpr wchar_t kRemovalFolderPrefix[] = L"slj";
inline constexpr wchar_t kRemovalFolderSuffix[] = L".tmp";

// Below HKEY_CURRENT_USER: start with Windows, and the value that names our program there.
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kAutoRunValue[] = L"SLJYAutoRun";
// Below HKEY_CURRENT_USER: the entry in Windows' list of installed programs.
inline constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" SLJY_GAME_FOLDER;
// In the entry: the file names the launcher has run under, each with browser settings of its own.
inline constexpr wchar_t kFeatureControlNamesValue[] = L"FeatureControlNames";

// Linux.

// The desktop entries' file name (applications, desktop and autostart folders).
inline constexpr char kDesktopFile[] = SLJY_BRAND_FOLDER "-" SLJY_EXECUTABLE_STEM ".desktop";
// The application's id on the session bus, and the object path GApplication derives from it.
inline constexpr char kApplicationId[] = "example." SLJY_BRAND_FOLDER "." SLJY_GAME_FOLDER;
inline constexpr char kApplicationPath[] = "/example/" SLJY_BRAND_FOLDER "/" SLJY_GAME_FOLDER;
// Where the Debian package puts the program. Run from there, the package manager installed it: its
// menu entry (named as the desktop entries are) and its icons in the hicolor theme, under this name.
inline constexpr char kPackagedProgram[] = "/usr/bin/" SLJY_EXECUTABLE_STEM;
inline constexpr char kPackagedIcon[] = SLJY_BRAND_FOLDER "-" SLJY_EXECUTABLE_STEM;

}  // namespace sljy::core::names
