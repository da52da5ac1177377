// The browser control's DLLs loaded ahead of the control: from System32, and let go of afterwards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "windows/browser/DllPreload.h"

namespace sljy::win {

namespace {

// The test first makes sure none of the named DLLs is in the process, then creates the preloader,
// waits for it and checks where each module came from. When the preloader leaves its scope, the
// same names must no longer be loaded. Module path and system directory are both lowered here, so
// the prefix comparison ignores case.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  // A return of MAX_PATH means the path was cut, so it becomes empty and fails the prefix check.
  return Lower(std::wstring(path, length < MAX_PATH ? length : 0));
}

std::wstring System32() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  return Lower(std::wstring(path, length < MAX_PATH ? length : 0)) + L"\\";
}

}  // namespace

TEST(DllPreload, LoadsTheControlsDllsFromSystem32AndLetsGoOfThemAfterwards) {
  for (const wchar_t* name : browser::DllPreload::DllNames()) {
    if (::GetModuleHandleW(name))
      GTEST_SKIP() << "this process has loaded " << testing::PrintToString(std::wstring(name))
                   << " already; run the test in a process of its own";
  }
  {
    browser::DllPreload preload;
    preload.Wait();
    for (const wchar_t* name : browser::DllPreload::DllNames()) {
      // GetModuleHandleW adds no reference, so looking a module up does not keep it loaded past
      // the scope.
      const HMODULE module = ::GetModuleHandleW(name);
      ASSERT_NE(module, nullptr) << testing::PrintToString(std::wstring(name));
      EXPECT_EQ(ModulePath(module).rfind(System32(), 0), 0u) << testing::PrintToString(ModulePath(module));
    }
  }
  for (const wchar_t* name : browser::DllPreload::DllNames())
    EXPECT_EQ(::GetModuleHandleW(name), nullptr) << testing::PrintToString(std::wstring(name));
}

}  // namespace sljy::win
