#include "SingleInstance.h"

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/PathText.h"
#include "core/ProductNames.h"
#include "core/SecondStart.h"
#include "windows/platform/Shell.h"

namespace app {
namespace {

// A launcher that holds the lock may still be making its windows; one that does not answer within this
// is hung or ending.
constexpr std::chrono::milliseconds kFindTimeout{15000};
constexpr UINT kSendTimeoutMs = 10000;

}  // namespace

InstanceLock::InstanceLock() {
  mutex_.reset(::CreateMutexW(nullptr, FALSE, core::names::kInstanceMutex));
  // Without a mutex (no rights in the namespace) nothing is known: this start counts as the first.
  first_ = !mutex_.get() || ::GetLastError() != ERROR_ALREADY_EXISTS;
}

bool HandToRunningLauncher() noexcept {
  try {
    const std::wstring name = core::ExtractFileName(platform::ModuleFileName());
    const auto deadline = std::chrono::steady_clock::now() + kFindTimeout;
    HWND host = nullptr;
    while (!(host = ::FindWindowW(core::names::kTaskbarHostClass, nullptr))) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The running launcher may bring its window to the front: this start is the player's own action.
    DWORD process = 0;
    ::GetWindowThreadProcessId(host, &process);
    if (process) ::AllowSetForegroundWindow(process);
    COPYDATASTRUCT data{core::kSecondStartTag, static_cast<DWORD>(name.size() * sizeof(wchar_t)),
                        const_cast<wchar_t*>(name.data())};
    DWORD_PTR answer = 0;
    return ::SendMessageTimeoutW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                 SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &answer) != 0 &&
           answer == TRUE;
  } catch (...) {
    return false;
  }
}

}  // namespace app
