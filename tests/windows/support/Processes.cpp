/*
 * Launches programs with CreateProcessW, waits on their process handles, and finds windows by
 * comparing each window's owning process id during EnumWindows. ChildProcess owns its process and
 * kills it if it is still running when the object goes, while RunAndWait only waits. A
 * ChildProcess's id is what the two window searches take. PlantedDlls changes the user's registry
 * and a folder for as long as it lives, so it has to exist before the processes it should affect
 * are started.
 */
#include "support/Processes.h"

#include <cwchar>
#include <thread>

#include "support/Windows.h"
#include "windows/platform/Handles.h"

namespace sljy::win::test_support {

// Each byte becomes one UTF-16 unit. Where char is signed, the step through unsigned char keeps a
// byte such as 0xE9 from widening to 0xFFE9. The path must be absolute, because its leading slash
// supplies the backslash after the drive.
std::wstring FromUnixPath(const std::string& unixPath) {
  std::wstring result = L"Z:";
  for (char c : unixPath) result += c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c));
  return result;
}

bool SetHttpHandler(const std::wstring& program) {
  const std::wstring command = L"\"" + program + L"\" \"%1\"";
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\http\\shell\\open\\command", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  // A null value name writes the key's default value, which is where the shell reads the command.
  // The size is in bytes and includes the terminator: for C:\a.exe the command is 15 characters
  // long, so 32 bytes are written.
  const bool set =
      ::RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  ::RegCloseKey(key);
  return set;
}

// A failed start leaves process_ empty and id_ at 0. HasExited then answers true and WaitForExit
// returns nothing at once.
ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& arguments) {
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so it gets a mutable local string.
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
    return;
  ::CloseHandle(pi.hThread);
  process_.reset(pi.hProcess);
  id_ = pi.dwProcessId;
}

bool ChildProcess::HasExited() const {
  return !process_ || ::WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0;
}

std::optional<DWORD> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // Any result but a finished process leads to the kill. TerminateProcess only starts the ending,
  // so the second wait gives it up to five seconds to complete before the caller goes on.
  if (::WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    ::TerminateProcess(process_.get(), 99);
    ::WaitForSingleObject(process_.get(), 5000);
    return std::nullopt;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

ChildProcess::~ChildProcess() {
  if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.get(), 99);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

std::optional<DWORD> RunAndWait(const std::wstring& commandLine, std::chrono::milliseconds timeout) {
  std::wstring command = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // With no application name given, Windows takes the program from the start of the command line,
  // so a path with spaces must arrive already quoted.
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return std::nullopt;
  platform::UniqueHandleValue process(pi.hProcess);
  platform::UniqueHandleValue thread(pi.hThread);
  // After a timeout only the handles are closed; the program itself keeps running.
  if (::WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return code;
}

HWND WaitForWindow(DWORD processId, const wchar_t* className, std::chrono::milliseconds timeout) {
  struct Search {
    DWORD processId;
    const wchar_t* className;
    HWND found;
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The test comes last, so even a zero timeout gets one search.
  do {
    Search search{processId, className, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lParam);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(hwnd, &pid);
          wchar_t name[256] = {};
          ::GetClassNameW(hwnd, name, 256);
          if (pid == s->processId && ::lstrcmpW(name, s->className) == 0) {
            s->found = hwnd;
            // FALSE ends the enumeration, so the first match in EnumWindows' order wins.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return nullptr;
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->processId) s->found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

namespace {

// Planting, clean-up and reporting all walk this list. An entry must end in a four-character
// extension, which PreferFoundDlls cuts off.
constexpr const wchar_t* kPlantedNames[] = {L"urlmon.dll", L"winhttp.dll", L"wininet.dll"};
constexpr wchar_t kWineOverrides[] = L"Software\\Wine\\DllOverrides";

void PreferFoundDlls(bool prefer) {
  for (const wchar_t* name : kPlantedNames) {
    // The override values are named without the extension: "urlmon.dll" has 10 characters, so the
    // first 6 give "urlmon".
    const std::wstring module(name, std::wcslen(name) - 4);
    if (prefer) {
      const wchar_t order[] = L"native,builtin";
      ::RegSetKeyValueW(HKEY_CURRENT_USER, kWineOverrides, module.c_str(), REG_SZ, order, sizeof order);
    } else {
      ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kWineOverrides, module.c_str());
    }
  }
}

}  // namespace

PlantedDlls::PlantedDlls(const std::string& standInsUnixPath, const std::wstring& folder) : folder_(folder) {
  PreferFoundDlls(true);
  for (const wchar_t* name : kPlantedNames) {
    ::DeleteFileW((folder_ + L"\\" + name + L".loaded").c_str());
    // The copy stands before planted_ in the condition so that it is still tried after an earlier
    // one failed. One failure leaves planted_ false for good.
    planted_ = ::CopyFileW((FromUnixPath(standInsUnixPath) + L"\\" + name).c_str(),
                           (folder_ + L"\\" + name).c_str(), FALSE) &&
               planted_;
  }
}

PlantedDlls::~PlantedDlls() {
  PreferFoundDlls(false);
  for (const wchar_t* name : kPlantedNames) {
    ::DeleteFileW((folder_ + L"\\" + name).c_str());
    ::DeleteFileW((folder_ + L"\\" + name + L".loaded").c_str());
  }
}

std::vector<std::wstring> PlantedDlls::Loads() const {
  std::vector<std::wstring> loads;
  for (const wchar_t* name : kPlantedNames) {
    // No mark file means that no process reported loading this DLL from the folder.
    const std::optional<std::string> bytes = ReadFileBytes(folder_ + L"\\" + name + L".loaded");
    if (!bytes) continue;
    // The mark is read as UTF-16, two bytes to a character. Trailing newlines are dropped, so a
    // mark holding "a.exe" and a newline gives "a.exe loaded urlmon.dll"; newlines between several
    // programs stay.
    std::wstring programs(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / sizeof(wchar_t));
    while (!programs.empty() && programs.back() == L'\n') programs.pop_back();
    loads.push_back(programs + L" loaded " + name);
  }
  return loads;
}

}  // namespace sljy::win::test_support
