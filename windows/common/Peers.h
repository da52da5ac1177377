// What each window asks of the program's other windows. The windows know one another only through
// these; the wiring unit (app/Wiring) connects them to the real windows, and a test may give stand-ins,
// so that each window can be built alone. Every operation does nothing while its window does not exist.
#pragma once

// The window handle as <windows.h> declares it, without the whole of it.
struct HWND__;
typedef HWND__* HWND;

#include <string>

namespace sljy::win::common {

// The launcher window.
class LauncherPeer {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Close() = 0;
  // Top first, then left: the backdrop's drag moves the launcher with it.
  virtual void MoveTo(int left, int top) = 0;
  // The game start through the login-address service; the request runs off the window thread.
  virtual void StartGameByKey() = 0;
  // Another start of the program by the player, under this executable file name: a name with a key
  // starts that game; any other brings the window the player was using to the front.
  virtual void StartedAgain(const std::wstring& executableFileName) = 0;
  // Shown again, its browser on the address: the way back from a game.
  virtual void ShowWithPage(const std::wstring& address) = 0;
  virtual void RefreshPageIfVisible() = 0;

 protected:
  ~LauncherPeer() = default;
};

// The game window.
class GamePeer {
 public:
  virtual bool Exists() const = 0;
  // Shown and placed over the work area, as every start of a game does.
  virtual void ShowOverWorkArea() = 0;
  virtual void Navigate(const std::wstring& address) = 0;
  virtual void SetFullScreen() = 0;
  virtual void SetTitle(const std::wstring& title) = 0;
  virtual void PurgeCache() = 0;
  virtual void RefreshPageIfVisible() = 0;

 protected:
  ~GamePeer() = default;
};

// The backdrop behind the launcher, which shows its skin.
class BackdropPeer {
 public:
  virtual HWND Window() const = 0;  // null while there is none
  virtual void Show() = 0;
  virtual void Hide() = 0;

 protected:
  ~BackdropPeer() = default;
};

// The taskbar host: the main window, whose closing ends the program.
class TaskbarHostPeer {
 public:
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Minimise() = 0;
  virtual void Close() = 0;

 protected:
  ~TaskbarHostPeer() = default;
};

struct WindowPeers {
  LauncherPeer& launcher;
  GamePeer& game;
  BackdropPeer& backdrop;
  TaskbarHostPeer& taskbarHost;
};

}  // namespace sljy::win::common
