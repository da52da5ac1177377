#include "FeatureControl.h"

#include <urlmon.h>

#include <algorithm>

#include "windows/platform/OrdinalText.h"
#include "windows/platform/Registry.h"
#include "windows/ui/Exception.h"

namespace sljy::win::browser {
namespace {

// From FEATURE_LOCALMACHINE_LOCKDOWN on, security features that Windows turns on for its own browser
// only and a host must ask for: local files run no script or controls, no page opens one of a more
// trusted zone, no mk: addresses into help files, no user name or password before the host.
constexpr FeatureSetting kFeatureSettingList[] = {
    {L"FEATURE_BROWSER_EMULATION", 10000},  // standards pages in the IE 10 mode
    {L"FEATURE_BLOCK_LMZ_IMG", 1},
    {L"FEATURE_BLOCK_LMZ_OBJECT", 1},
    {L"FEATURE_BLOCK_LMZ_SCRIPT", 1},
    {L"FEATURE_Cross_Domain_Redirect_Mitigation", 1},
    {L"FEATURE_GPU_RENDERING", 1},
    {L"FEATURE_LOCALMACHINE_LOCKDOWN", 1},
    {L"FEATURE_ZONE_ELEVATION", 1},
    {L"FEATURE_DISABLE_MK_PROTOCOL", 1},
    {L"FEATURE_HTTP_USERNAME_PASSWORD_DISABLE", 1},
};

std::wstring ValuePath(const wchar_t* feature, const std::wstring& name) {
  return std::wstring(L"HKEY_CURRENT_USER\\") + kFeatureControlKey + L"\\" + feature + L"\\" + name;
}

}  // namespace

const std::span<const FeatureSetting> kFeatureSettings(kFeatureSettingList);

void WriteFeatureValues(const std::wstring& executableName, std::span<const FeatureSetting> settings) {
  namespace reg = platform::reg;
  const platform::UniqueRegKey features = reg::CreateKey(HKEY_CURRENT_USER, kFeatureControlKey);
  if (!features) return;
  for (const FeatureSetting& setting : settings) {
    const platform::UniqueRegKey feature = reg::CreateKey(features.get(), setting.feature);
    if (!feature) continue;
    const DWORD value = static_cast<DWORD>(setting.value);
    // Another type or size, planted or corrupted, reads as none: ours replaces it rather than
    // stopping every start.
    if (reg::TryGetDword(feature.get(), executableName.c_str()) == value) continue;
    if (reg::SetDword(feature.get(), executableName.c_str(), value) != ERROR_SUCCESS)
      throw ui::ERegistryException(L"Failed to set data for '" + executableName + L"'");
  }
}

std::optional<int> ReadFeatureValue(const std::wstring& feature, const std::wstring& executableName) {
  namespace reg = platform::reg;
  const std::wstring path = std::wstring(kFeatureControlKey) + L"\\" + feature;
  const platform::UniqueRegKey key = reg::CreateKey(HKEY_CURRENT_USER, path.c_str());
  if (!key || !reg::ValueExists(key.get(), executableName.c_str())) return std::nullopt;
  const std::optional<DWORD> value = reg::TryGetDword(key.get(), executableName.c_str());
  if (!value) throw ui::ERegistryException(L"Invalid data type for '" + executableName + L"'");
  return static_cast<int>(*value);
}

std::vector<std::wstring> NamesWithFeatureValues() {
  namespace reg = platform::reg;
  std::vector<std::wstring> names;
  const platform::UniqueRegKey features = reg::OpenKey(HKEY_CURRENT_USER, kFeatureControlKey);
  if (!features) return names;
  for (const FeatureSetting& setting : kFeatureSettings) {
    const platform::UniqueRegKey feature = reg::OpenKey(features.get(), setting.feature);
    if (!feature) continue;
    for (std::wstring& name : reg::ValueNames(feature.get()))
      if (std::none_of(names.begin(), names.end(),
                       [&](const std::wstring& known) { return platform::EqualNoCase(known, name); }))
        names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::wstring> RemoveFeatureValues(std::span<const std::wstring> executableNames) {
  namespace reg = platform::reg;
  std::vector<std::wstring> stay;
  LSTATUS status = ERROR_SUCCESS;
  const platform::UniqueRegKey features =
      reg::OpenKey(HKEY_CURRENT_USER, kFeatureControlKey, reg::Access::ReadWrite, &status);
  if (status == ERROR_FILE_NOT_FOUND) return stay;
  for (const FeatureSetting& setting : kFeatureSettings) {
    platform::UniqueRegKey feature;
    if (features) feature = reg::OpenKey(features.get(), setting.feature, reg::Access::ReadWrite, &status);
    if (status == ERROR_FILE_NOT_FOUND) continue;
    for (const std::wstring& name : executableNames)
      if (!feature || !reg::DeleteValue(feature.get(), name.c_str()))
        stay.push_back(ValuePath(setting.feature, name));
  }
  return stay;
}

void SwitchOnProcessFeatures() noexcept {
  // The local machine lockdown is taken from the registry only.
  for (const INTERNETFEATURELIST feature :
       {FEATURE_ZONE_ELEVATION, FEATURE_DISABLE_MK_PROTOCOL, FEATURE_HTTP_USERNAME_PASSWORD_DISABLE})
    ::CoInternetSetFeatureEnabled(feature, SET_FEATURE_ON_PROCESS, TRUE);
}

}  // namespace sljy::win::browser
