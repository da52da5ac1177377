// The page's UI handler and external object as real COM calls, and the document hand-over of both
// windows against stand-in documents.
#include <winsock2.h>
#include <windows.h>
#include <mshtml.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include "PortalSettings.h"
#include "windows/game/GameWindow.h"
#include "windows/game/WebBrowserDispatch.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/browser/HtmlDocument.h"
#include "windows/platform/ComObject.h"
#include "windows/platform/Variant.h"
#include "support/FakeDocument.h"
#include "support/ProgramWindows.h"
#include "support/StandInControl.h"
#include "support/Windows.h"
#include "windows/ui/Exception.h"

namespace sljy::win {

using test_support::FakeObject;

namespace {

class ScriptBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.Game()->SetBounds(0, 0, 1300, 800);
    // Runs the resize handler directly, so the bar is laid out for the new width before a test
    // reads any button's left.
    program_.Game()->FormResize(nullptr);
  }
  // The test's locals are gone by now but the windows are not, so a handler that a window or its
  // control still holds is counted here too.
  void TearDown() override {
    EXPECT_EQ(game::WebBrowserDispatch::LiveObjects(), 0) << "a handler outlived its references";
  }
  test_support::StandInControls standIns_;  // before the windows: their controls are stand-ins
  test_support::ProgramWindows program_;
};

// Returns the ID written for the first name, or the preset if the slot was left untouched. The
// call must report S_OK even for an unknown name, so the preset is the only sign of a miss; -7
// also differs from DISPID_UNKNOWN (-1), which would show up as a written value. Names are taken
// by value because LPOLESTR needs writable text, and there must be at least one.
DISPID IdOf(IDispatch* object, std::vector<std::wstring> names, DISPID preset = -7) {
  std::vector<LPOLESTR> raw;
  for (auto& name : names) raw.push_back(name.data());
  std::vector<DISPID> ids(raw.size(), preset);
  EXPECT_EQ(object->GetIDsOfNames(IID_NULL, raw.data(), static_cast<UINT>(raw.size()), 0, ids.data()), S_OK);
  return ids[0];
}

// Calls with no arguments and with null result, exception and argument-error pointers, so the
// bridge must not write through any of them.
HRESULT InvokeId(IDispatch* object, DISPID id) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

}  // namespace

TEST_F(ScriptBridge, AnswersOnlyIUnknownAndIDispatchWithOneFace) {
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(program_.Game()->PageScriptActions());
  IDispatch* face = nullptr;
  IUnknown* unknown = nullptr;
  ASSERT_EQ(bridge->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&face)), S_OK);
  ASSERT_EQ(bridge->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  // One address for both interfaces means that either pointer can serve as the object's COM
  // identity.
  EXPECT_EQ(static_cast<void*>(face), static_cast<void*>(unknown));
  // The class does implement IDocHostUIHandler, yet a query for it is refused: the handler is
  // reached by converting the pointer in C++. The out pointer starts as 1 so that the test can
  // tell a refusal that clears it from one that leaves it alone.
  for (const IID& refused : {IID_IDocHostUIHandler, IID_IOleClientSite, browser::kIidCustomDoc}) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(bridge->QueryInterface(refused, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  // Three references exist here: bridge, face and unknown. The releases therefore report 2, then
  // 1, and the object is still alive.
  EXPECT_EQ(face->Release(), 2u);
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(game::WebBrowserDispatch::LiveObjects(), 1);
  // detach gives up the pointer without releasing it, so this Release drops the last reference and
  // destroys the object.
  EXPECT_EQ(bridge.detach()->Release(), 0u);
  EXPECT_EQ(game::WebBrowserDispatch::LiveObjects(), 0);
}

TEST_F(ScriptBridge, NamesMatchExactlyOnTheFirstNameOnly) {
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(program_.Game()->PageScriptActions());
  EXPECT_EQ(IdOf(bridge.get(), {L"hideCloseBtn"}), 100);
  EXPECT_EQ(IdOf(bridge.get(), {L"showCloseBtn"}), 101);
  EXPECT_EQ(IdOf(bridge.get(), {L"HideCloseBtn"}), -7);
  EXPECT_EQ(IdOf(bridge.get(), {L"hideclosebtn"}), -7);
  // A known name in second place does not help: the first slot keeps its preset. In IDispatch the
  // names after the first stand for arguments of that member.
  EXPECT_EQ(IdOf(bridge.get(), {L"somethingElse", L"hideCloseBtn"}), -7);
  EXPECT_EQ(IdOf(bridge.get(), {L"hideCloseBtn", L"other"}), 100);
}

TEST_F(ScriptBridge, InvokeHidesAndShowsTheCloseButtonAndAlwaysSucceeds) {
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(program_.Game()->PageScriptActions());
  const int width = program_.Game()->ClientWidth();
  EXPECT_EQ(InvokeId(bridge.get(), 100), S_OK);
  // Hiding twice must leave the same state as hiding once; the layout is checked only after the
  // second call.
  EXPECT_EQ(InvokeId(bridge.get(), 100), S_OK);
  EXPECT_TRUE(program_.Game()->CloseButtonHidden);
  EXPECT_FALSE(program_.Game()->CloseButton.Visible());
  // The toggle moves into the hidden close button's room (the bar's lefts: GameWindowTests).
  EXPECT_EQ(program_.Game()->NormalButton.Left(), width - 30);

  // An ID the bridge does not know still succeeds and changes nothing.
  EXPECT_EQ(InvokeId(bridge.get(), 7), S_OK);
  EXPECT_TRUE(program_.Game()->CloseButtonHidden);

  EXPECT_EQ(InvokeId(bridge.get(), 101), S_OK);
  EXPECT_FALSE(program_.Game()->CloseButtonHidden);
  // The toggle gives the room back, going 31 pixels left from width - 30 to width - 61.
  EXPECT_EQ(program_.Game()->NormalButton.Left(), width - 61);
  // The flag and the layout are checked straight after the call, but the button's visibility only
  // after this reset.
  program_.Game()->ResetHoverImages();
  EXPECT_TRUE(program_.Game()->CloseButton.Visible()) << "the next hover reset shows it";
}

TEST_F(ScriptBridge, TheUIHandlerSlotsAnswerInOrderAndHandOutTheExternalObject) {
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(program_.Game()->PageScriptActions());
  IDocHostUIHandler* handler = bridge.get();
  EXPECT_EQ(handler->ShowContextMenu(0, nullptr, nullptr, nullptr), E_NOTIMPL);
  // A missing structure is an error of its own, unlike the E_NOTIMPL of the neighbouring methods,
  // which leaves the choice to the browser.
  EXPECT_EQ(handler->GetHostInfo(nullptr), E_POINTER);
  EXPECT_EQ(handler->ShowUI(0, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(handler->HideUI(), E_NOTIMPL);
  EXPECT_EQ(handler->UpdateUI(), E_NOTIMPL);
  EXPECT_EQ(handler->EnableModeless(TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->OnDocWindowActivate(TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->OnFrameWindowActivate(TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->ResizeBorder(nullptr, nullptr, TRUE), E_NOTIMPL);
  EXPECT_EQ(handler->TranslateAccelerator(nullptr, nullptr, 0), E_NOTIMPL);
  EXPECT_EQ(handler->GetOptionKeyPath(nullptr, 0), E_NOTIMPL);
  EXPECT_EQ(handler->GetDropTarget(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(handler->TranslateUrl(0, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(handler->FilterDataObject(nullptr, nullptr), E_NOTIMPL);

  // GetExternal is the thirteenth method after IUnknown's three: slot 15 of the face's table.
  using GetExternalSlot = HRESULT(STDMETHODCALLTYPE*)(IDocHostUIHandler*, IDispatch**);
  // The object's first word points to its function table. Indexes 0 to 2 are IUnknown's and 3 to
  // 14 the twelve handler methods before GetExternal, which gives 15.
  const auto slot = reinterpret_cast<GetExternalSlot>((*reinterpret_cast<void***>(handler))[15]);
  IDispatch* external = nullptr;
  EXPECT_EQ(slot(handler, &external), S_OK);
  IDispatch* queried = nullptr;
  ASSERT_EQ(bridge->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&queried)), S_OK);
  EXPECT_EQ(external, queried);
  // GetExternal hands the caller a reference of its own: with bridge, external and queried the
  // count is 3, so the releases give 2, then 1.
  EXPECT_EQ(external->Release(), 2u);
  EXPECT_EQ(queried->Release(), 1u);
  // The last reference goes through the handler face and still ends at 0, so both faces share one
  // count.
  EXPECT_EQ(static_cast<IDocHostUIHandler*>(bridge.detach())->Release(), 0u);
}

// A page's call must not fail the page: an action that throws is shown in the error box and the call
// still succeeds; the bridge goes on answering.
TEST_F(ScriptBridge, AFailingActionIsShownAndTheCallStillSucceeds) {
  auto actions = std::make_shared<game::ScriptActions>();
  actions->hideCloseButton = [] { throw ui::Exception(L"按鈕失敗"); };
  // An exception from outside the ui classes must be caught as well. Its box appears with empty
  // text, so the what() string is not shown.
  actions->showCloseButton = [] { throw std::runtime_error("not the class library's"); };
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(actions);
  // Has to be in place before the calls, because an error box holds up Invoke until it is
  // answered.
  test_support::DialogWatcher watcher(IDOK);
  EXPECT_EQ(InvokeId(bridge.get(), 100), S_OK);
  EXPECT_EQ(InvokeId(bridge.get(), 101), S_OK);
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, L"按鈕失敗");
  EXPECT_EQ(seen[1].text, L"");
  EXPECT_TRUE(seen[0].errorIcon);
  EXPECT_EQ(IdOf(bridge.get(), {L"showCloseBtn"}), 101);
}

// Wine has no HTML engine to ask for it: the call as MSHTML makes it, with cbSize filled in.
TEST_F(ScriptBridge, HostInfoAsksThePageToScaleWithTheScreen) {
  auto bridge = platform::MakeComObject<game::WebBrowserDispatch>(program_.Game()->PageScriptActions());
  IDocHostUIHandler* handler = bridge.get();
  DOCHOSTUIINFO info{};
  info.cbSize = sizeof info;
  info.dwFlags = DOCHOSTUIFLAG_SCROLL_NO;  // whatever was there before is not kept
  EXPECT_EQ(handler->GetHostInfo(&info), S_OK);
  // Compares the whole value, not one bit, so the scroll flag set above must be gone.
  EXPECT_EQ(info.dwFlags, static_cast<DWORD>(DOCHOSTUIFLAG_DPI_AWARE));
  EXPECT_EQ(info.dwDoubleClick, static_cast<DWORD>(DOCHOSTUIDBLCLK_DEFAULT));
  EXPECT_EQ(info.pchHostCss, nullptr);
  DOCHOSTUIINFO shortInfo{};
  // One byte less than the full structure is refused with the same code as a null pointer.
  shortInfo.cbSize = sizeof shortInfo - 1;
  EXPECT_EQ(handler->GetHostInfo(&shortInfo), E_POINTER);
  EXPECT_EQ(static_cast<IDocHostUIHandler*>(bridge.detach())->Release(), 0u);
}

TEST_F(ScriptBridge, ACompletedGameDocumentGetsHandlerTitleAndNoScrollBars) {
  auto body = FakeObject::Make({IID_IHTMLElement, IID_IHTMLBodyElement});
  // The second argument makes the fake a custom document, one that accepts a UI handler.
  auto document = FakeObject::Make({IID_IHTMLDocument2}, true);
  document->Set(L"URL", std::wstring(L"http://www." SLJY_PORTAL_DOMAIN L"/playgame_ddd/91"));
  document->Set(L"title", std::wstring(L"霜林 Frost"));
  document->Set(L"body", platform::ComPtr<IDispatch>::Copy(body.get()));

  program_.Game()->TakeOverDocument(document.get());
  EXPECT_EQ(document->SetUIHandlerCalls(), 1);
  ASSERT_NE(document->UIHandler(), nullptr);
  platform::ComPtr<IDispatch> external;
  EXPECT_EQ(document->UIHandler()->GetExternal(external.put()), S_OK);
  EXPECT_EQ(IdOf(external.get(), {L"hideCloseBtn"}), 100);
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"霜林 Frost");
  // The fake logs each put as type and value, so this also checks that the text "no" was sent, and
  // that nothing else on the body was written.
  EXPECT_EQ(body->Puts(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"scroll", L"BSTR:no"}}));

  // The external object is counted separately from the document, so both must be let go before the
  // live count can reach 0.
  external.reset();
  document.reset();  // the document lets go: the handlers die with it (checked in TearDown)
}

// The game page may go to any web page; window.external is the portal's pages' alone. A page of
// another host still gets the handler (the host's settings), with the browser's own external object.
TEST_F(ScriptBridge, OnlyAPageOfThePortalGetsTheExternalObject) {
  struct Case {
    std::optional<std::wstring> address;  // the document's URL; nothing when it has none
    bool offered;
  };
  const Case cases[] = {
      {L"http://www." SLJY_PORTAL_DOMAIN L"/playgame_ddd/91", true},
      {L"https://" SLJY_PORTAL_DOMAIN L"/", true},
      {L"http://game.s1." SLJY_PORTAL_DOMAIN L":8080/play", true},
      {L"http://ads.example/banner", false},
      {L"http://evil-" SLJY_PORTAL_DOMAIN L"/", false},
      {L"http://" SLJY_PORTAL_DOMAIN L".evil.example/", false},
      {L"http://www." SLJY_PORTAL_DOMAIN L"@evil.example/", false},
      {L"http://player@www." SLJY_PORTAL_DOMAIN L"/", false},
      {L"about:blank", false},
      {L"file:///C:/users/public/page.html", false},
      {L"", false},
      {std::nullopt, false},
  };
  // All cases run through the same window with the accepted ones first, so a decision carried over
  // from an earlier page would fail the later ones.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address ? *c.address : L"(no URL)");
    auto document = FakeObject::Make({IID_IHTMLDocument2}, true);
    if (c.address) document->Set(L"URL", *c.address);
    document->Set(L"title", std::wstring(L"page"));
    program_.Game()->TakeOverDocument(document.get());
    ASSERT_NE(document->UIHandler(), nullptr) << "every page gets the host's handler";
    IDispatch* external = reinterpret_cast<IDispatch*>(1);
    const HRESULT result = document->UIHandler()->GetExternal(&external);
    if (c.offered) {
      EXPECT_EQ(result, S_OK);
      ASSERT_NE(external, nullptr);
      EXPECT_EQ(IdOf(external, {L"hideCloseBtn"}), 100);
      // The reference came from GetExternal; keeping it would make TearDown's count fail.
      external->Release();
    } else {
      EXPECT_EQ(result, E_NOTIMPL);
      EXPECT_EQ(external, nullptr);
    }
  }
}

TEST_F(ScriptBridge, EachCompletionWorksOnTheTopDocumentWhicheverFrameFinished) {
  test_support::StandInControl* control = standIns_.For(program_.Game()->Browser);
  ASSERT_NE(control, nullptr);
  auto top = FakeObject::Make({IID_IHTMLDocument2}, true);
  top->Set(L"title", std::wstring(L"Top page"));
  // The window reads the top document from its control, not from the event's arguments, so this is
  // the page every completion should reach.
  control->document = platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(top.get()));
  // A subframe's browser, with a document of its own, as the control names it in the event.
  auto frameDocument = FakeObject::Make({IID_IHTMLDocument2}, true);
  frameDocument->Set(L"title", std::wstring(L"Frame"));
  auto frame = FakeObject::Make({IID_IWebBrowser2});
  frame->Set(L"document", platform::ComPtr<IDispatch>::Copy(static_cast<IDispatch*>(frameDocument.get())));
  const auto url = platform::Variant::Text(L"http://frame.test/inner.html");

  program_.Game()->BrowserDocumentComplete(nullptr, frame.get(), url.get());  // a frame first
  EXPECT_EQ(top->SetUIHandlerCalls(), 1);
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"Top page");
  // A changed title shows that later completions read it again instead of keeping the first one.
  top->Set(L"title", std::wstring(L"Top page, later"));
  program_.Game()->BrowserDocumentComplete(nullptr, control, url.get());      // then the top page itself
  program_.Game()->BrowserDocumentComplete(nullptr, frame.get(), url.get());  // and a frame finishing later
  // Three completions give three handler calls, since the handler is set again each time, while
  // the frame's own document gets none.
  EXPECT_EQ(top->SetUIHandlerCalls(), 3);
  EXPECT_EQ(frameDocument->SetUIHandlerCalls(), 0);
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"Top page, later");
  control->document.reset();
  top.reset();
}

TEST_F(ScriptBridge, WhatADocumentLacksIsLeftAlone) {
  // Not a custom document: nothing at all.
  auto plain = FakeObject::Make({IID_IHTMLDocument2});
  plain->Set(L"title", std::wstring(L"ignored"));
  program_.Game()->TakeOverDocument(plain.get());
  // Four spaces are the caption the label has before any page lends it a title.
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"    ");

  // No HTML document: the handler only.
  auto bare = FakeObject::Make({}, true);
  bare->Set(L"title", std::wstring(L"ignored"));
  program_.Game()->TakeOverDocument(bare.get());
  EXPECT_EQ(bare->SetUIHandlerCalls(), 1);
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"    ");

  // A null title and a body that is no body element: handler, no title, no scroll change.
  auto element = FakeObject::Make({IID_IHTMLElement});
  auto untitled = FakeObject::Make({IID_IHTMLDocument2}, true);
  untitled->Set(L"title", FakeObject::NullText{});
  untitled->Set(L"body", platform::ComPtr<IDispatch>::Copy(element.get()));
  program_.Game()->TakeOverDocument(untitled.get());
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"    ");
  EXPECT_TRUE(element->Puts().empty());
  // A null document has to be tolerated; there is nothing to check beyond getting through the
  // call.
  program_.Game()->TakeOverDocument(nullptr);
}

TEST_F(ScriptBridge, ALauncherDocumentLosesItsMarginsAndLendsItsTitle) {
  auto style = FakeObject::Make({IID_IHTMLStyle});
  auto body = FakeObject::Make({IID_IHTMLElement});
  body->Set(L"style", platform::ComPtr<IDispatch>::Copy(style.get()));
  auto document = FakeObject::Make({IID_IHTMLDocument2});
  document->Set(L"body", platform::ComPtr<IDispatch>::Copy(body.get()));
  document->Set(L"title", std::wstring(L"Portal"));

  // The title goes to the game window's label although the launcher handles the document.
  program_.Launcher()->TidyDocument(document.get());
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"Portal");
  EXPECT_EQ(style->Puts(), (std::vector<std::pair<std::wstring, std::wstring>>{{L"marginTop", L"I4:0"},
                                                                               {L"marginLeft", L"I4:0"},
                                                                               {L"marginBottom", L"I4:0"},
                                                                               {L"marginRight", L"I4:0"}}));

  // A null title leaves the label; the margins still go.
  document->Set(L"title", FakeObject::NullText{});
  program_.Game()->TitleLabel.SetCaption(L"kept");
  program_.Launcher()->TidyDocument(document.get());
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"kept");
  // The fake's log is never cleared, so the second pass adds four puts to the first four.
  EXPECT_EQ(style->Puts().size(), 8u);

  // Without a style nothing happens, the title included.
  auto noStyle = FakeObject::Make({IID_IHTMLDocument2});
  // The element is a temporary, so the copied pointer stored in the document is what keeps it
  // alive after this line.
  noStyle->Set(L"body", platform::ComPtr<IDispatch>::Copy(FakeObject::Make({IID_IHTMLElement}).get()));
  noStyle->Set(L"title", std::wstring(L"ignored"));
  program_.Launcher()->TidyDocument(noStyle.get());
  EXPECT_EQ(program_.Game()->TitleLabel.Caption(), L"kept");
}

}  // namespace sljy::win
