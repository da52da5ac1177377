// Owners for Win32 handles: one move-only template, one alias per kind of handle.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <utility>

namespace sljy::win::platform {

// Invalid is the value that means "no handle", as an integer: 0, or -1 for file handles.
template <typename T, auto Close, std::intptr_t InvalidValue = 0>
class UniqueHandle {
  static T Invalid() noexcept { return reinterpret_cast<T>(InvalidValue); }

 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(T value) noexcept : value_(value) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  T get() const noexcept { return value_; }
  explicit operator bool() const noexcept { return value_ != Invalid(); }

  // Hands the value to a new owner, such as the window system for a region given to SetWindowRgn.
  [[nodiscard]] T release() noexcept { return std::exchange(value_, Invalid()); }

  void reset(T value = Invalid()) noexcept {
    T old = std::exchange(value_, value);
    if (old != Invalid()) Close(old);
  }

  // For out-parameters: frees the current value first.
  T* put() noexcept {
    reset();
    return &value_;
  }

 private:
  T value_ = Invalid();
};

inline void CloseHandleValue(HANDLE h) noexcept { ::CloseHandle(h); }
inline void DeleteGdiObject(HGDIOBJ h) noexcept { ::DeleteObject(h); }
inline void CloseRegKey(HKEY h) noexcept { ::RegCloseKey(h); }
inline void DestroyIconHandle(HICON h) noexcept { ::DestroyIcon(h); }
inline void DestroyMenuHandle(HMENU h) noexcept { ::DestroyMenu(h); }
inline void DeleteDc(HDC h) noexcept { ::DeleteDC(h); }
inline void FreeItemIdList(LPITEMIDLIST p) noexcept { ::CoTaskMemFree(p); }
inline void DestroyWindowHandle(HWND h) noexcept { ::DestroyWindow(h); }
inline void FreeLibraryHandle(HMODULE h) noexcept { ::FreeLibrary(h); }

using UniqueHandleValue = UniqueHandle<HANDLE, CloseHandleValue>;
using UniqueFileHandle = UniqueHandle<HANDLE, CloseHandleValue, -1>;
using UniqueRegKey = UniqueHandle<HKEY, CloseRegKey>;
using UniqueRgn = UniqueHandle<HRGN, DeleteGdiObject>;
using UniqueBitmap = UniqueHandle<HBITMAP, DeleteGdiObject>;
using UniqueBrush = UniqueHandle<HBRUSH, DeleteGdiObject>;
using UniqueFont = UniqueHandle<HFONT, DeleteGdiObject>;
using UniqueHdc = UniqueHandle<HDC, DeleteDc>;
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;
using UniqueMenu = UniqueHandle<HMENU, DestroyMenuHandle>;
using UniqueItemIdList = UniqueHandle<LPITEMIDLIST, FreeItemIdList>;
using UniqueHwnd = UniqueHandle<HWND, DestroyWindowHandle>;
using UniqueModule = UniqueHandle<HMODULE, FreeLibraryHandle>;

// Selects a GDI object into a device context for the scope's lifetime and puts the previous one back,
// so that the object can be deleted afterwards.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) noexcept : dc_(dc), previous_(::SelectObject(dc, object)) {}
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  ~SelectScope() {
    if (previous_ && previous_ != HGDI_ERROR) ::SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace sljy::win::platform
