// The registry through owned keys and free functions over them. Each open or create is a trip into
// the kernel: a caller opens the key of an area once and reads or writes all its values through it.
// Nothing here throws but for memory; failures come back as a status, an empty key or no value.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Handles.h"

namespace sljy::win::platform::reg {

enum class Access {
  Read,       // query values
  ReadWrite,  // query, set and delete values, make subkeys
};

// An existing key; empty where it is missing or refused, with the reason in `status` when asked
// (ERROR_FILE_NOT_FOUND for a missing one).
UniqueRegKey OpenKey(HKEY parent, const wchar_t* path, Access access = Access::Read,
                     LSTATUS* status = nullptr) noexcept;

// The key, made with every missing level where it is not there.
UniqueRegKey CreateKey(HKEY parent, const wchar_t* path, Access access = Access::ReadWrite,
                       LSTATUS* status = nullptr) noexcept;

// A value of that name, of any type.
bool ValueExists(HKEY key, const wchar_t* name) noexcept;

// A REG_DWORD of exactly four bytes; nothing where the value is missing or of another type or size.
std::optional<DWORD> TryGetDword(HKEY key, const wchar_t* name) noexcept;

// The text of a REG_SZ (or REG_EXPAND_SZ, not expanded) up to its first zero; nothing where it is
// missing, of another type or larger than 64 KiB (values are outside input).
std::optional<std::wstring> TryGetString(HKEY key, const wchar_t* name);

// The strings of a REG_MULTI_SZ, empty ones left out; nothing as for TryGetString.
std::optional<std::vector<std::wstring>> TryGetMultiString(HKEY key, const wchar_t* name);

// The names of the key's values, as many as it holds when asked; nothing when they cannot be listed.
std::vector<std::wstring> ValueNames(HKEY key);

LSTATUS SetDword(HKEY key, const wchar_t* name, DWORD value) noexcept;
// REG_SZ, stored with its closing zero.
LSTATUS SetString(HKEY key, const wchar_t* name, std::wstring_view value);
LSTATUS SetMultiString(HKEY key, const wchar_t* name, const std::vector<std::wstring>& values);

// True when no value of that name is left: deleted, or never there.
bool DeleteValue(HKEY key, const wchar_t* name) noexcept;

// True when the key is gone with everything below it, or was never there.
bool DeleteTree(HKEY parent, const wchar_t* path) noexcept;

}  // namespace sljy::win::platform::reg
