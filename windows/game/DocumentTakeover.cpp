#include "DocumentTakeover.h"

#include <mshtml.h>

#include "PortalSettings.h"
#include "windows/browser/HtmlDocument.h"
#include "windows/platform/ComPtr.h"
#include "windows/platform/Variant.h"
#include "windows/platform/WebAddress.h"

namespace sljy::win::game {

std::optional<std::wstring> TakeOverDocument(IDispatch* document,
                                             std::weak_ptr<const ScriptActions> actions) {
  if (!document) return std::nullopt;
  platform::ComPtr<ICustomDoc> custom;
  document->QueryInterface(browser::kIidCustomDoc, custom.put_void());
  if (!custom) return std::nullopt;
  const auto html = browser::QueryDual(document, IID_IHTMLDocument2);
  // The game page may go to any web page: one of another host (an advertiser's, a link's) must not
  // reach the window through window.external.
  const std::optional<std::wstring> address =
      html ? browser::GetTextProperty(html.get(), L"URL") : std::nullopt;
  const auto external = address && platform::PortalPageAddress(*address, L"" SLJY_PORTAL_DOMAIN)
                            ? WebBrowserDispatch::External::Offered
                            : WebBrowserDispatch::External::Withheld;
  // The document keeps the handler alive; the window keeps no reference of its own.
  custom->SetUIHandler(platform::MakeComObject<WebBrowserDispatch>(std::move(actions), external).get());
  if (!html) return std::nullopt;

  std::optional<std::wstring> title = browser::GetTextProperty(html.get(), L"title");
  const auto body = browser::GetObjectProperty(html.get(), L"body");
  if (const auto bodyElement = browser::QueryDual(body.get(), IID_IHTMLBodyElement))
    browser::PutProperty(bodyElement.get(), L"scroll", platform::Variant::Text(L"no").get());
  return title;
}

}  // namespace sljy::win::game
