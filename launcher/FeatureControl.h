// The browser feature-control values the launcher writes for its own executable's file name: one
// list, read by the launcher window that writes them and by the uninstaller that takes them away.
#pragma once

#include <span>

namespace launcher {

// Below HKEY_CURRENT_USER\SOFTWARE; the feature's name follows at once.
inline constexpr wchar_t kFeatureControlKey[] = L"Microsoft\\Internet Explorer\\Main\\FeatureControl\\";

struct FeatureSetting {
  const wchar_t* feature;
  int value;
};

// Written before the launcher's browser loads a page, in this order.
extern const std::span<const FeatureSetting> kFeatureSettings;

}  // namespace launcher
