// Where errors caught at a boundary go: the application's error box, once the application exists.
#pragma once

#include <utility>

#include "Exception.h"

namespace sljy::win::ui {

class TErrorSink {
 public:
  virtual void ShowException(const Exception& e) = 0;

 protected:
  ~TErrorSink() = default;
};

// The application makes itself the sink while it lives; without one, errors are dropped.
void SetErrorSink(TErrorSink* sink) noexcept;

// Hands an exception caught in a window procedure or COM method to the error sink. A foreign
// exception is shown with an empty message; a box that cannot be shown is dropped.
void ReportCurrentException() noexcept;

// Runs a handler where no exception may pass: the start-up steps, a window procedure, the message
// loop's hook, a COM method whose error the user should see (platform::ComGuarded is the one for a
// COM method that only answers a failure). An error is reported as above; the result says whether
// the handler ran to its end.
template <typename Handler>
bool Guarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
    return true;
  } catch (...) {
    ReportCurrentException();
    return false;
  }
}

}  // namespace sljy::win::ui
