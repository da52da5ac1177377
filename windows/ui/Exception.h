// The class library's exceptions: what the start-up's top-level handler reports.
#pragma once

#include "windows/platform/Error.h"

namespace sljy::win::ui {

using Exception = platform::Error;

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace sljy::win::ui
