// Reading back what the program wrote, and answering its message boxes, through the real API.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sljy::win::test_support {

// Polls `done` every 50 ms: true once it holds, false when `timeout` passed first.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

struct ShortcutInfo {
  std::wstring target;
  std::wstring arguments;
  std::wstring workDir;
  std::wstring description;
  std::wstring iconFile;
  int iconIndex = 0;
  WORD hotKey = 0;
  int showCmd = 0;
};

// Loads a .lnk with the shell link object; nothing when it cannot be loaded.
std::optional<ShortcutInfo> ReadShortcut(const std::wstring& path);

// A new empty folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::wstring& name);
  ~TempFolder();
  const std::wstring& path() const noexcept { return path_; }

 private:
  std::wstring path_;
};
void RemoveTree(const std::wstring& path);

bool WriteFileText(const std::wstring& path, const std::string& content);
std::optional<std::string> ReadFileBytes(const std::wstring& path);

// The highest GDI handle slot a burst of new objects takes. Objects that leak keep their slots, so
// the mark climbs by about one per leaked object; where GetGuiResources counts nothing (Wine),
// this is how a test sees a leak.
unsigned GdiHandleHighWater();

// Whether the shell holds the window's notification-area icon of that identifier: it answers a
// change only for an icon it holds.
bool TrayIconPresent(HWND window, UINT id);
// What a taskbar's end takes with it, behind the owner's back.
void ForgetTrayIcon(HWND window, UINT id);

struct SeenDialog {
  std::wstring caption;
  std::wstring text;
  std::vector<int> buttons;  // control identifiers of the dialog's push buttons
  bool errorIcon = false;
  bool informationIcon = false;
};

// Watches a process's message boxes (this process's by default) from another thread and presses
// one button on each.
class DialogWatcher {
 public:
  // For processes the test cannot name in advance, such as one that another one starts.
  static constexpr DWORD kEveryOtherProcess = 0;

  explicit DialogWatcher(int answer = IDOK, DWORD processId = ::GetCurrentProcessId());
  DialogWatcher(const DialogWatcher&) = delete;
  DialogWatcher& operator=(const DialogWatcher&) = delete;
  ~DialogWatcher();
  std::vector<SeenDialog> Seen();

 private:
  void Watch();

  int answer_;
  DWORD processId_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<SeenDialog> seen_;
  std::vector<HWND> answered_;
  std::thread thread_;
};

}  // namespace sljy::win::test_support
