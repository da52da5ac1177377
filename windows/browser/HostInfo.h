// What a host of the browser control answers when a document asks for its settings.
#pragma once

#include <windows.h>
#include <mshtmhst.h>

namespace sljy::win::browser {

// Pages scale with the screen's DPI, so text and canvas are drawn sharp instead of stretched; nothing
// else of the host's (no style sheet, no namespace, the control's own double-click).
inline HRESULT AnswerHostInfo(DOCHOSTUIINFO* info) noexcept {
  if (!info || info->cbSize < sizeof(DOCHOSTUIINFO)) return E_POINTER;
  info->dwFlags = DOCHOSTUIFLAG_DPI_AWARE;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  info->pchHostCss = nullptr;
  info->pchHostNS = nullptr;
  return S_OK;
}

}  // namespace sljy::win::browser
