/*
 * Makes and removes symbolic links by running Linux commands from a program under Wine. The make
 * and remove functions build the command and leave it to RunOnPath, which adds the link's Linux
 * path and polls its Windows path for the outcome. FolderLinks remembers the links it made and
 * takes them away newest first, on request or in its destructor.
 */
#include "support/FolderLinks.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "support/Processes.h"

using namespace std::chrono_literals;

namespace sljy::win::test_support {
namespace {

// The Linux path Wine keeps a Windows path's folder in.
std::wstring UnixFolder(const std::wstring& folder) {
  using Convert = char*(CDECL*)(LPCWSTR);
  // Wine's own export: where it is missing the result is an empty string, which callers report as
  // a failure.
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  char* unix = convert ? convert(folder.c_str()) : nullptr;
  if (!unix) return {};
  const std::string text(unix);
  ::HeapFree(::GetProcessHeap(), 0, unix);
  return std::wstring(text.begin(), text.end());  // the test paths are ASCII
}

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Runs a Linux command on a path below the folder and waits until the path is there or gone. Wine
// starts a Linux program without a process handle to wait on, so the outcome is what tells.
testing::AssertionResult RunOnPath(const std::wstring& command, const std::wstring& folder,
                                   const std::wstring& name, bool thereAfter) {
  const std::wstring at = UnixFolder(folder);
  if (at.empty())
    return testing::AssertionFailure() << "no Linux path for " << testing::PrintToString(folder);
  // The quotes keep a path with spaces in one argument: for the Linux folder /a/b and the name c,
  // rm gets "/a/b/c".
  RunAndWait(command + L" \"" + at + L"/" + name + L"\"", 10s);
  const std::wstring path = folder + L"\\" + name;
  // Counted from after RunAndWait, so its time does not shorten the wait for the outcome.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (Exists(path) != thereAfter) {
    if (std::chrono::steady_clock::now() > deadline)
      return testing::AssertionFailure()
             << testing::PrintToString(command) << " on " << testing::PrintToString(path);
    std::this_thread::sleep_for(20ms);
  }
  return testing::AssertionSuccess();
}

}  // namespace

testing::AssertionResult MakeFolderLink(const std::wstring& target, const std::wstring& folder,
                                        const std::wstring& name) {
  const std::wstring from = UnixFolder(target);
  if (from.empty()) return testing::AssertionFailure() << "no Linux path for the link's target";
  // ln takes the target first and the link last; RunOnPath appends the link.
  return RunOnPath(L"/bin/ln -s \"" + from + L"\"", folder, name, true);
}

testing::AssertionResult RemoveFolderLink(const std::wstring& folder, const std::wstring& name) {
  return RunOnPath(L"/bin/rm -f", folder, name, false);
}

FolderLinks::~FolderLinks() {
  // Goes on after a failure, unlike RemoveAll, so one link that stays does not keep the others.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it)
    EXPECT_TRUE(RemoveFolderLink(it->first, it->second));
}

testing::AssertionResult FolderLinks::Make(const std::wstring& target, const std::wstring& folder,
                                           const std::wstring& name) {
  testing::AssertionResult made = MakeFolderLink(target, folder, name);
  if (made) made_.emplace_back(folder, name);
  return made;
}

testing::AssertionResult FolderLinks::RemoveAll() {
  // A link is dropped from the list only once removed, so after a failure the destructor tries it
  // again.
  for (; !made_.empty(); made_.pop_back())
    if (auto removed = RemoveFolderLink(made_.back().first, made_.back().second); !removed) return removed;
  return testing::AssertionSuccess();
}

}  // namespace sljy::win::test_support
