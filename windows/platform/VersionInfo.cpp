/*
 * Loads a file's version resource into memory and looks up two strings in it. The translation
 * table is read first because its language and code page form part of each string's path. A file
 * without a readable resource gives empty texts.
 */
#include "VersionInfo.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace sljy::win::platform {

VersionText ReadVersionText(const std::wstring& file) {
  VersionText result;
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return result;
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return result;

  struct Translation {
    WORD language;
    WORD codePage;
  };
  void* pointer = nullptr;
  UINT length = 0;
  std::wstring block = L"\\StringFileInfo\\040404B0\\";
  if (::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &pointer, &length) &&
      length >= sizeof(Translation)) {
    const auto* translation = static_cast<const Translation*>(pointer);
    wchar_t name[32] = {};
    // Language 0x0409 with code page 0x04b0 gives \StringFileInfo\040904b0\, to which the lookup
    // below appends the string's name.
    std::swprintf(name, 32, L"\\StringFileInfo\\%04x%04x\\", translation->language, translation->codePage);
    block = name;
  }
  auto text = [&](const wchar_t* name) -> std::wstring {
    void* value = nullptr;
    UINT characters = 0;
    if (!::VerQueryValueW(data.data(), (block + name).c_str(), &value, &characters) || !value) return {};
    std::wstring result(static_cast<const wchar_t*>(value), characters);
    // The reported length can take in the terminator, so the text is cut at its first zero.
    result.resize(std::wcslen(result.c_str()));
    return result;
  };
  result.company = text(L"CompanyName");
  result.productVersion = text(L"ProductVersion");
  if (result.productVersion.empty() && ::VerQueryValueW(data.data(), L"\\", &pointer, &length) &&
      length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(pointer);
    // Each number is 16 bits wide: 0x00010002 and 0x00030004 become 1.2.3.4.
    result.productVersion = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                            std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                            std::to_wstring(HIWORD(fixed->dwProductVersionLS)) + L"." +
                            std::to_wstring(LOWORD(fixed->dwProductVersionLS));
  }
  return result;
}

}  // namespace sljy::win::platform
