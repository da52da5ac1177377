// The browser's feature-control values for an executable's file name: the one list the launcher
// writes before its browser comes up and the uninstaller takes away again, and the features a
// process may switch on for itself.
#pragma once

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sljy::win::browser {

// Below HKEY_CURRENT_USER; one subkey a feature, one value an executable file name.
inline constexpr wchar_t kFeatureControlKey[] =
    L"SOFTWARE\\Microsoft\\Internet Explorer\\Main\\FeatureControl";

struct FeatureSetting {
  const wchar_t* feature;
  int value;
};

// What the launcher's browser runs with, in the order it is written.
extern const std::span<const FeatureSetting> kFeatureSettings;

// Stores each setting as a REG_DWORD under the file name, through one open FeatureControl key. A value
// that holds the number already is left as it is; one of another type is replaced. A feature key that
// cannot be made is passed over. Throws ui::ERegistryException where the registry refuses a write.
void WriteFeatureValues(const std::wstring& executableName,
                        std::span<const FeatureSetting> settings = kFeatureSettings);

// The number stored for the feature under the file name; nothing where none is. Throws
// ui::ERegistryException for a value that is not a 32-bit number.
std::optional<int> ReadFeatureValue(const std::wstring& feature, const std::wstring& executableName);

// The file names that hold a value under any of the listed features, each once whatever its case.
std::vector<std::wstring> NamesWithFeatureValues();

// Removes every listed feature's value under each file name. What stays, as registry paths; a value
// that was not there counts as removed.
std::vector<std::wstring> RemoveFeatureValues(std::span<const std::wstring> executableNames);

// Of the security features, those a process may switch on for itself, on for this one: they then
// hold for the run whatever the browser read from the registry, and before it.
void SwitchOnProcessFeatures() noexcept;

}  // namespace sljy::win::browser
