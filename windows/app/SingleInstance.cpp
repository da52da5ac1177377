#include "SingleInstance.h"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Install.h"
#include "RunningLaunchers.h"
#include "core/PathText.h"
#include "core/ProductNames.h"
#include "core/SecondStart.h"
#include "windows/platform/Process.h"
#include "windows/platform/Shell.h"

namespace sljy::win::app {
namespace {

// A launcher that holds the lock may still be making its windows; one that does not answer within this
// is hung or ending.
constexpr std::chrono::milliseconds kFindTimeout{15000};
constexpr UINT kSendTimeoutMs = 10000;

// What a running launcher must share with this start before it is given the start's file name.
struct Peer {
  platform::ProcessIdentity self;
  std::wstring ownImage;
  std::optional<std::wstring> installedCopy;
};

// The program itself: the installed copy, which every normal start runs (whichever version this start
// is), this very file, or a file of the same bytes as this one (a keyed download that runs while the
// player starts the copy it installed, or the other way round). Anything else is some other program.
bool RunsOurProgram(const std::wstring& image, const Peer& peer) {
  if (image.empty()) return false;
  return (peer.installedCopy && platform::SameFile(image, *peer.installedCopy)) ||
         platform::SameFile(image, peer.ownImage) || platform::SameContent(peer.ownImage, image);
}

bool Trusted(HANDLE process, const Peer& peer) {
  const std::optional<platform::ProcessIdentity> identity = platform::IdentityOf(process);
  return identity && identity->user == peer.self.user && identity->session == peer.self.session &&
         identity->integrity >= peer.self.integrity && RunsOurProgram(platform::ImagePath(process), peer);
}

enum class Handed { No, Yes, Failed };

Handed HandTo(HWND host, const Peer& peer, const std::wstring& name) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(host, &processId);
  if (!processId || processId == ::GetCurrentProcessId()) return Handed::No;
  const platform::UniqueHandleValue process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return Handed::No;
  // While the handle is held the id names no other process: the window is still that process's.
  DWORD owner = 0;
  ::GetWindowThreadProcessId(host, &owner);
  if (owner != processId || !Trusted(process.get(), peer)) return Handed::No;
  // The running launcher may bring its window to the front: this start is the player's own action.
  ::AllowSetForegroundWindow(processId);
  COPYDATASTRUCT data{core::kSecondStartTag, static_cast<DWORD>(name.size() * sizeof(wchar_t)),
                      const_cast<wchar_t*>(name.data())};
  DWORD_PTR answer = 0;
  return ::SendMessageTimeoutW(host, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &answer) != 0 &&
                 answer == TRUE
             ? Handed::Yes
             : Handed::Failed;
}

// The lock's name in the namespace: the namespace is the user's, the lock the session's.
std::wstring PrivateMutexName() {
  DWORD session = 0;
  ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
  return std::wstring(core::names::kInstanceNamespace) + L"\\" + core::names::kInstanceMutexInNamespace +
         std::to_wstring(session);
}

}  // namespace

InstanceLock::InstanceLock() {
  // The namespace is bounded by the user's SID, so only the user's own programs can make or open it.
  // Wine 8 offers none (CreateBoundaryDescriptorW answers with no descriptor): the plain name then.
  if (const std::optional<platform::ProcessIdentity> self = platform::IdentityOf(::GetCurrentProcess())) {
    std::vector<BYTE> sid = self->user;
    // The descriptor may move to hold the SID: its owner takes whatever the call leaves.
    HANDLE boundary = ::CreateBoundaryDescriptorW(core::names::kInstanceNamespace, 0);
    const bool bounded = boundary && ::AddSIDToBoundaryDescriptor(&boundary, sid.data());
    boundary_.reset(boundary);
    if (bounded) {
      namespace_.reset(::CreatePrivateNamespaceW(nullptr, boundary, core::names::kInstanceNamespace));
      if (!namespace_ && ::GetLastError() == ERROR_ALREADY_EXISTS)
        namespace_.reset(::OpenPrivateNamespaceW(boundary, core::names::kInstanceNamespace));
    }
  }
  if (namespace_) {
    mutex_.reset(::CreateMutexW(nullptr, FALSE, PrivateMutexName().c_str()));
  } else {
    boundary_.reset();
    mutex_.reset(::CreateMutexW(nullptr, FALSE, core::names::kInstanceMutex));
  }
  // Without a mutex (no rights in the namespace) nothing is known: this start counts as the first.
  first_ = !mutex_.get() || ::GetLastError() != ERROR_ALREADY_EXISTS;
}

bool HandToRunningLauncher() noexcept {
  try {
    Peer peer;
    const std::optional<platform::ProcessIdentity> self = platform::IdentityOf(::GetCurrentProcess());
    if (!self) return false;
    peer.self = *self;
    peer.ownImage = platform::ModuleFileName();
    if (const std::optional<InstallLocation> where = FindInstallLocation())
      peer.installedCopy = where->installedCopy;
    const std::wstring name = core::ExtractFileName(peer.ownImage);
    const auto deadline = std::chrono::steady_clock::now() + kFindTimeout;
    // A window found to be another program's is not looked at again: comparing its file with ours
    // reads both, and the search goes on for a while.
    std::set<HWND> others;
    for (;;) {
      // Front to back: a window of another program with the same class and caption in front of the
      // launcher's must not hide it.
      for (HWND host : LauncherHostsOfOtherProcesses()) {
        if (others.count(host)) continue;
        switch (HandTo(host, peer, name)) {
          case Handed::Yes:
            return true;
          case Handed::Failed:
            return false;  // our launcher, hung or ending: this start goes on by itself
          case Handed::No:
            others.insert(host);
            break;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  } catch (...) {
    return false;
  }
}

}  // namespace sljy::win::app
