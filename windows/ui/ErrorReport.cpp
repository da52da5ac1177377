#include "ErrorReport.h"

namespace sljy::win::ui {
namespace {

TErrorSink* sink = nullptr;

}  // namespace

void SetErrorSink(TErrorSink* newSink) noexcept { sink = newSink; }

void ReportCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& e) {
      if (sink) sink->ShowException(e);
    } catch (...) {
      if (sink) sink->ShowException(Exception(L""));
    }
  } catch (...) {
    // The box itself failed (no memory for it): nothing is left to report with.
  }
}

}  // namespace sljy::win::ui
