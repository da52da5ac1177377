#include "DocumentTakeover.h"

#include <mshtml.h>

#include "windows/browser/HtmlDocument.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Variant.h"

namespace game {

std::optional<std::wstring> TakeOverDocument(IDispatch* document,
                                             std::weak_ptr<const ScriptActions> actions) {
  if (!document) return std::nullopt;
  platform::ComPtr<ICustomDoc> custom;
  document->QueryInterface(browser::kIidCustomDoc, custom.put_void());
  if (!custom) return std::nullopt;
  // The document keeps the handler alive; the window keeps no reference of its own.
  custom->SetUIHandler(platform::MakeComObject<WebBrowserDispatch>(std::move(actions)).get());

  const auto html = browser::QueryDual(document, IID_IHTMLDocument2);
  if (!html) return std::nullopt;
  std::optional<std::wstring> title = browser::GetTextProperty(html.get(), L"title");
  const auto body = browser::GetObjectProperty(html.get(), L"body");
  if (const auto bodyElement = browser::QueryDual(body.get(), IID_IHTMLBodyElement))
    browser::PutProperty(bodyElement.get(), L"scroll", platform::Variant::Text(L"no").get());
  return title;
}

}  // namespace game
