// The texts of an executable's version resource that Windows' list of installed programs shows.
#pragma once

#include <string>

namespace sljy::win::platform {

struct VersionText {
  std::wstring company;
  std::wstring productVersion;
};

// From the resource's first translation (Traditional Chinese, Unicode, where it names none). A
// missing product version text is made from the fixed version numbers; anything missing is empty.
VersionText ReadVersionText(const std::wstring& file);

}  // namespace sljy::win::platform
