// The process entry: install, create the four windows in their fixed order, run until the
// taskbar host closes; or, with "/uninstall", remove the program instead.
#include <windows.h>

#include <optional>
#include <thread>

#include "Install.h"
#include "SingleInstance.h"
#include "Uninstall.h"
#include "UninstallEntry.h"
#include "Wiring.h"
#include "windows/browser/DllPreload.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/StartupTrace.h"
#include "windows/ui/Application.h"
#include "windows/ui/ErrorReport.h"
#include "windows/ui/PictureStore.h"

namespace sljy::win {

namespace {

// DLLs loaded from here on come from System32 only, never from the program's own folder (Downloads,
// the temporary folder) or the working folder, where anyone may have left a DLL of a system name.
// Windows' DLLs that are not KnownDLLs are delay-loaded for the same reason: the imports the loader
// resolves before this runs are KnownDLLs only. Looked up by name: Windows 7 has it only with
// KB2533623; without it, the working folder at least is taken out of the search.
void LoadDllsFromSystem32Only() noexcept {
  using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
  const auto setDefault =
      kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFunction>(
                     reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")))
               : nullptr;
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) ::SetDllDirectoryW(L"");
}

void CleanUpBesideTheLoop(const std::optional<app::InstallLocation>& installed) noexcept {
  if (installed) {
    app::VerifyInstalledCopy(*installed);
    app::WriteUninstallEntry(*installed);
  }
  app::RemoveKeyedValuesLeftBehind();
}

}  // namespace

}  // namespace sljy::win

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace sljy;
  using namespace sljy::win;
  LoadDllsFromSystem32Only();
  platform::StartupMark("process entry");
  ui::TApplication application;
  // Its first calls to the window system start the display driver (the bare window pays this too, in
  // its first window).
  platform::StartupMark("application object");
  // The one argument the program reads; the shortcut's "/n" means nothing.
  if (const std::optional<app::UninstallRequest> request = app::UninstallRequestFromCommandLine()) {
    int result = 2;
    ui::Guarded([&] { result = app::RunUninstall(*request); });
    return result;
  }
  // One launcher per user session: a later start hands itself to the running one and ends, before it
  // installs anything (the running launcher's copy is in use).
  const app::InstanceLock lock;
  if (!lock.First() && app::HandToRunningLauncher()) return 0;
  // Joined before the process ends, whatever way the start-up took.
  std::jthread cleanUp;
  std::optional<app::InstallLocation> installed;
  // Gone before the application object, which routes their messages.
  std::optional<app::ProgramWindows> windows;
  ui::Guarded([&] {
    {
      // The windows' pictures decode while the copy, the shortcut and the first windows are made,
      // the launcher's first: its first paint waits for them.
      // At the DPI the launcher comes up at on the primary monitor, which it is centred on.
      const ui::TPicturePreload pictures(ui::TPicturePreload::StartupPictureNames(), platform::SystemDpi());
      installed = app::InstallCopyAndShortcut();
      ui::Application->Initialize();
      platform::StartupMark("OLE initialisation");
      ui::Application->MainFormOnTaskBar = true;
      // The browser control's DLLs load while the windows before the launcher's are made.
      const browser::DllPreload browserDlls;
      // The first window is the main window; a start by key's request starts once the game window
      // exists, answered to the launcher.
      windows.emplace(*ui::Application);
    }
    // The uninstall entry follows the installed copy, refreshed with it; what killed keyed copies
    // left in the registry goes. Nothing waits for either, so they run beside the loop, once the
    // launcher is on the screen.
    try {
      cleanUp = std::jthread([where = installed] { CleanUpBesideTheLoop(where); });
    } catch (const std::system_error&) {
      // Done below, once the loop has ended.
    }
    ui::Application->Run();
  });
  // A start-up that ended with the error box, or had no thread for it, still does it.
  if (!cleanUp.joinable()) CleanUpBesideTheLoop(installed);
  // After the loop, and as well after a start-up that ended with the error box.
  launcher::LauncherWindow::RemoveKeyedPermissions();
  if (cleanUp.joinable()) cleanUp.join();
  return 0;
}
