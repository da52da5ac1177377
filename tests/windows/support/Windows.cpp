/*
 * Gives tests their Windows helpers: polling, shortcut reading, temporary folders and files, a GDI
 * handle measure, dialog answering and tray icon checks. Most are single calls that report failure
 * through their result. DialogWatcher is the exception: its own thread looks for dialogs from
 * construction to destruction, notes what each shows and then presses the chosen button. The notes
 * are shared with the test's thread under a mutex.
 */
#include "support/Windows.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "windows/platform/ComPtr.h"
#include "windows/platform/Handles.h"

namespace sljy::win::test_support {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is checked before the clock, so it runs at least once and gets a last look after
  // the final sleep.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::optional<ShortcutInfo> ReadShortcut(const std::wstring& path) {
  // Declared first so that it is destroyed last: the COM pointers below must be released before
  // COM is shut down.
  platform::ComInitGuard com;
  platform::ComPtr<IShellLinkW> link;
  if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.put_void())))
    return std::nullopt;
  const auto file = link.query<IPersistFile>();
  if (!file || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;

  ShortcutInfo info;
  wchar_t buffer[1024];
  // The buffer is shared by all the getters, so it is emptied before each one; otherwise a getter
  // that succeeds without writing would repeat the previous field.
  auto take = [&](HRESULT hr) { return SUCCEEDED(hr) ? std::wstring(buffer) : std::wstring(); };
  buffer[0] = 0;
  // SLGP_RAWPATH returns the path as stored, with environment variables unexpanded.
  info.target = take(link->GetPath(buffer, 1024, nullptr, SLGP_RAWPATH));
  buffer[0] = 0;
  info.arguments = take(link->GetArguments(buffer, 1024));
  buffer[0] = 0;
  info.workDir = take(link->GetWorkingDirectory(buffer, 1024));
  buffer[0] = 0;
  info.description = take(link->GetDescription(buffer, 1024));
  buffer[0] = 0;
  info.iconFile = take(link->GetIconLocation(buffer, 1024, &info.iconIndex));
  link->GetHotkey(&info.hotKey);
  // Wine's loader does not restore the show state; the file's header holds it at offset 0x3C.
  const auto bytes = ReadFileBytes(path);
  // The size check covers the whole four-byte field at 0x3C to 0x3F.
  if (!bytes || bytes->size() < 0x40) return std::nullopt;
  // The value is little-endian and its low two bytes are taken: 07 00 gives 7. The casts keep
  // bytes of 0x80 and above from turning negative.
  info.showCmd = static_cast<unsigned char>((*bytes)[0x3C]) | static_cast<unsigned char>((*bytes)[0x3D]) << 8;
  return info;
}

TempFolder::TempFolder(const std::wstring& name) {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  // GetTempPathW's result ends in a backslash, so the name follows directly. The process id keeps
  // test programs running side by side apart, but two folders of the same name within one process
  // would share a path.
  path_ = std::wstring(temp) + L"sljy-test-" + name + L"-" + std::to_wstring(::GetCurrentProcessId());
  // Clears what an earlier process with the same id may have left, so the folder starts out empty.
  RemoveTree(path_);
  ::CreateDirectoryW(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Works depth first, because RemoveDirectoryW takes only empty folders. A path that does not exist
// is simply ignored, and a file has its attributes reset first, since a read-only one cannot be
// deleted.
void RemoveTree(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
    return;
  }
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW((path + L"\\*").c_str(), &data);
  // The search handle is closed before the folder is removed, as an open one would keep the folder
  // in use.
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = data.cFileName;
      // Following "." or ".." would recurse into this same folder or climb to its parent.
      if (name != L"." && name != L"..") RemoveTree(path + L"\\" + name);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(path.c_str());
}

bool WriteFileText(const std::wstring& path, const std::string& content) {
  // CREATE_ALWAYS replaces existing content, and the share mode of 0 keeps others from opening the
  // file during the write.
  platform::UniqueFileHandle file(
      ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
         written == content.size();
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  // Sharing for writing lets a file be read while another program still has it open to write. An
  // empty file gives an empty string, not nullopt.
  platform::UniqueFileHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    content.append(buffer, read);
  return content;
}

// The low word of a GDI handle is its index in the handle table. Keeping all 256 brushes until the
// end forces each into a different slot, so free gaps are filled and the highest index reflects
// how full the table is. A later, higher result suggests handles that were not freed.
unsigned GdiHandleHighWater() {
  std::vector<HBRUSH> brushes;
  unsigned highest = 0;
  for (int i = 0; i < 256; ++i) {
    const HBRUSH brush = ::CreateSolidBrush(RGB(i, 0, 0));
    brushes.push_back(brush);
    highest = std::max(highest, static_cast<unsigned>(LOWORD(reinterpret_cast<ULONG_PTR>(brush))));
  }
  for (HBRUSH brush : brushes) ::DeleteObject(brush);
  return highest;
}

// The thread starts within the initializer list, so the members that Watch uses must be declared
// before thread_ to be ready in time.
DialogWatcher::DialogWatcher(int answer, DWORD processId)
    : answer_(answer), processId_(processId), thread_([this] { Watch(); }) {}

DialogWatcher::~DialogWatcher() {
  // Watch tests this flag once per pass, so the join waits for the current pass and its 20 ms
  // sleep.
  stop_ = true;
  thread_.join();
}

std::vector<SeenDialog> DialogWatcher::Seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

namespace {

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  // One extra character makes room for the terminator, and the resize drops it again: "OK" uses a
  // buffer of 3 and ends with 2.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  ::GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(length));
  return text;
}

SeenDialog Describe(HWND dialog) {
  SeenDialog seen;
  seen.caption = WindowText(dialog);
  // Visits direct children only. The text of several static controls is joined without a
  // separator.
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[64] = {};
    ::GetClassNameW(child, className, 64);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (::lstrcmpiW(className, L"Button") == 0) {
      seen.buttons.push_back(::GetDlgCtrlID(child));
    } else if (::lstrcmpiW(className, L"Static") == 0) {
      if ((style & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
        // LoadIconW with a null instance returns a shared system icon, so comparing handles is
        // enough to tell which icon the dialog shows.
        seen.errorIcon = seen.errorIcon || icon == ::LoadIconW(nullptr, IDI_HAND);
        seen.informationIcon = seen.informationIcon || icon == ::LoadIconW(nullptr, IDI_ASTERISK);
      } else {
        seen.text += WindowText(child);
      }
    }
  }
  return seen;
}

}  // namespace

void DialogWatcher::Watch() {
  while (!stop_) {
    struct Found {
      DWORD processId;
      std::vector<HWND> dialogs;
    } found{processId_, {}};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          DWORD pid = 0;
          ::GetWindowThreadProcessId(hwnd, &pid);
          wchar_t className[16] = {};
          ::GetClassNameW(hwnd, className, 16);
          auto* found = reinterpret_cast<Found*>(lParam);
          // The special id watches everything but the test's own process; any other value must
          // match exactly.
          const bool watched = found->processId == kEveryOtherProcess ? pid != ::GetCurrentProcessId()
                                                                      : pid == found->processId;
          // "#32770" is the window class of standard dialogs. One that is still hidden is left for
          // a later pass.
          if (watched && ::lstrcmpW(className, L"#32770") == 0 && ::IsWindowVisible(hwnd))
            found->dialogs.push_back(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    for (HWND dialog : found.dialogs) {
      {
        std::lock_guard lock(mutex_);
        bool known = false;
        for (HWND h : answered_) known = known || h == dialog;
        // A dialog can remain open for several passes after its answer, so a handle already listed
        // is neither noted nor answered again.
        if (known) continue;
        answered_.push_back(dialog);
        // Described before the answer is posted, because the dialog may be gone soon afterwards.
        // The message itself is posted outside the lock and imitates a click: for IDOK, which is
        // 1, wParam is 1 because BN_CLICKED is 0.
        seen_.push_back(Describe(dialog));
      }
      ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED),
                     reinterpret_cast<LPARAM>(::GetDlgItem(dialog, answer_)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TrayIconPresent(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  data.uFlags = NIF_TIP;
  // NIM_MODIFY fails when the shell knows no icon with this window and id, which is the test used
  // here. When the icon does exist, its tip is replaced by the one in this structure.
  return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// Window and id alone identify the icon. The result is ignored, so calling this without such an
// icon does nothing.
void ForgetTrayIcon(HWND window, UINT id) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = id;
  ::Shell_NotifyIconW(NIM_DELETE, &data);
}

}  // namespace sljy::win::test_support
