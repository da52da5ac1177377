// A stand-in for the browser control, for what Wine's control cannot show: a page with a document,
// the page's own key handling, calls that fail. While a StandInControls is alive, every browser
// control this process creates is a StandInControl around a real one: the class object is
// registered in the process, which Windows and Wine both ask before the registry. A StandInControl
// passes each IWebBrowser2 call on to the real control unless a test set an answer for it; the
// control's other interfaces are the real control's own.
#pragma once

#include <windows.h>
#include <exdisp.h>
#include <ole2.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "windows/platform/ComObject.h"
#include "windows/platform/ComPtr.h"

namespace sljy::win::browser {
class TWebBrowser;
}

namespace sljy::win::test_support {

// Answers the browser interfaces itself; for any other it hands out the real control's.
class StandInControl final
    : public platform::ComObject<
          platform::ComInterface<IWebBrowser2, IWebBrowserApp, IWebBrowser, IDispatch>> {
 public:
  explicit StandInControl(platform::ComPtr<IWebBrowser2> real) : inner_(std::move(real)) {}

  // Answers a test may set; unset, the real control answers.
  std::optional<HRESULT> navigateResult;    // a failed one: the address is recorded, nothing loads
  std::optional<HRESULT> refreshResult;     // likewise for Refresh
  std::optional<HRESULT> fullScreenResult;  // likewise for put_FullScreen
  std::optional<bool> busy;
  std::optional<HRESULT> execResult;        // for ExecWB, whatever the command
  platform::ComPtr<IDispatch> document;     // the page's document
  platform::ComPtr<IDispatch> application;  // the control's object, as get_Application hands it out

  // What was asked of it, whatever the answer.
  std::vector<std::wstring> navigations;
  int refreshCalls = 0;
  std::vector<bool> fullScreenCalls;
  // ExecWB's commands with their input as a number (0 when it is none or not one).
  std::vector<std::pair<OLECMDID, LONG>> execCalls;

  HWND Window() const;  // the real control's window

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, lcid, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override {
    return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT* argError) override {
    return inner_->Invoke(id, iid, lcid, flags, params, result, info, argError);
  }

  // The calls a test can answer.
  HRESULT STDMETHODCALLTYPE Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                     VARIANT* Headers) override;
  HRESULT STDMETHODCALLTYPE Refresh() override;
  HRESULT STDMETHODCALLTYPE put_FullScreen(VARIANT_BOOL bFullScreen) override;
  HRESULT STDMETHODCALLTYPE get_Busy(VARIANT_BOOL* pBool) override;
  HRESULT STDMETHODCALLTYPE get_Document(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE get_Application(IDispatch** ppDisp) override;
  HRESULT STDMETHODCALLTYPE ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn,
                                   VARIANT* pvaOut) override;

  // Everything else goes to the real control.
  HRESULT STDMETHODCALLTYPE GoBack() override { return inner_->GoBack(); }
  HRESULT STDMETHODCALLTYPE GoForward() override { return inner_->GoForward(); }
  HRESULT STDMETHODCALLTYPE GoHome() override { return inner_->GoHome(); }
  HRESULT STDMETHODCALLTYPE GoSearch() override { return inner_->GoSearch(); }
  HRESULT STDMETHODCALLTYPE Refresh2(VARIANT* Level) override { return inner_->Refresh2(Level); }
  HRESULT STDMETHODCALLTYPE Stop() override { return inner_->Stop(); }
  HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** ppDisp) override { return inner_->get_Parent(ppDisp); }
  HRESULT STDMETHODCALLTYPE get_Container(IDispatch** ppDisp) override {
    return inner_->get_Container(ppDisp);
  }
  HRESULT STDMETHODCALLTYPE get_TopLevelContainer(VARIANT_BOOL* pBool) override {
    return inner_->get_TopLevelContainer(pBool);
  }
  HRESULT STDMETHODCALLTYPE get_Type(BSTR* Type) override { return inner_->get_Type(Type); }
  HRESULT STDMETHODCALLTYPE get_Left(LONG* pl) override { return inner_->get_Left(pl); }
  HRESULT STDMETHODCALLTYPE put_Left(LONG Left) override { return inner_->put_Left(Left); }
  HRESULT STDMETHODCALLTYPE get_Top(LONG* pl) override { return inner_->get_Top(pl); }
  HRESULT STDMETHODCALLTYPE put_Top(LONG Top) override { return inner_->put_Top(Top); }
  HRESULT STDMETHODCALLTYPE get_Width(LONG* pl) override { return inner_->get_Width(pl); }
  HRESULT STDMETHODCALLTYPE put_Width(LONG Width) override { return inner_->put_Width(Width); }
  HRESULT STDMETHODCALLTYPE get_Height(LONG* pl) override { return inner_->get_Height(pl); }
  HRESULT STDMETHODCALLTYPE put_Height(LONG Height) override { return inner_->put_Height(Height); }
  HRESULT STDMETHODCALLTYPE get_LocationName(BSTR* LocationName) override {
    return inner_->get_LocationName(LocationName);
  }
  HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* LocationURL) override {
    return inner_->get_LocationURL(LocationURL);
  }
  HRESULT STDMETHODCALLTYPE Quit() override { return inner_->Quit(); }
  HRESULT STDMETHODCALLTYPE ClientToWindow(int* pcx, int* pcy) override {
    return inner_->ClientToWindow(pcx, pcy);
  }
  HRESULT STDMETHODCALLTYPE PutProperty(BSTR Property, VARIANT vtValue) override {
    return inner_->PutProperty(Property, vtValue);
  }
  HRESULT STDMETHODCALLTYPE GetProperty(BSTR Property, VARIANT* pvtValue) override {
    return inner_->GetProperty(Property, pvtValue);
  }
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Name) override { return inner_->get_Name(Name); }
  HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* pHWND) override { return inner_->get_HWND(pHWND); }
  HRESULT STDMETHODCALLTYPE get_FullName(BSTR* FullName) override { return inner_->get_FullName(FullName); }
  HRESULT STDMETHODCALLTYPE get_Path(BSTR* Path) override { return inner_->get_Path(Path); }
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* pBool) override { return inner_->get_Visible(pBool); }
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL Value) override { return inner_->put_Visible(Value); }
  HRESULT STDMETHODCALLTYPE get_StatusBar(VARIANT_BOOL* pBool) override {
    return inner_->get_StatusBar(pBool);
  }
  HRESULT STDMETHODCALLTYPE put_StatusBar(VARIANT_BOOL Value) override {
    return inner_->put_StatusBar(Value);
  }
  HRESULT STDMETHODCALLTYPE get_StatusText(BSTR* StatusText) override {
    return inner_->get_StatusText(StatusText);
  }
  HRESULT STDMETHODCALLTYPE put_StatusText(BSTR StatusText) override {
    return inner_->put_StatusText(StatusText);
  }
  HRESULT STDMETHODCALLTYPE get_ToolBar(int* Value) override { return inner_->get_ToolBar(Value); }
  HRESULT STDMETHODCALLTYPE put_ToolBar(int Value) override { return inner_->put_ToolBar(Value); }
  HRESULT STDMETHODCALLTYPE get_MenuBar(VARIANT_BOOL* Value) override { return inner_->get_MenuBar(Value); }
  HRESULT STDMETHODCALLTYPE put_MenuBar(VARIANT_BOOL Value) override { return inner_->put_MenuBar(Value); }
  HRESULT STDMETHODCALLTYPE get_FullScreen(VARIANT_BOOL* pbFullScreen) override {
    return inner_->get_FullScreen(pbFullScreen);
  }
  HRESULT STDMETHODCALLTYPE Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName,
                                      VARIANT* PostData, VARIANT* Headers) override {
    return inner_->Navigate2(URL, Flags, TargetFrameName, PostData, Headers);
  }
  HRESULT STDMETHODCALLTYPE QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) override {
    return inner_->QueryStatusWB(cmdID, pcmdf);
  }
  HRESULT STDMETHODCALLTYPE ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) override {
    return inner_->ShowBrowserBar(pvaClsid, pvarShow, pvarSize);
  }
  HRESULT STDMETHODCALLTYPE get_ReadyState(READYSTATE* plReadyState) override {
    return inner_->get_ReadyState(plReadyState);
  }
  HRESULT STDMETHODCALLTYPE get_Offline(VARIANT_BOOL* pbOffline) override {
    return inner_->get_Offline(pbOffline);
  }
  HRESULT STDMETHODCALLTYPE put_Offline(VARIANT_BOOL bOffline) override {
    return inner_->put_Offline(bOffline);
  }
  HRESULT STDMETHODCALLTYPE get_Silent(VARIANT_BOOL* pbSilent) override {
    return inner_->get_Silent(pbSilent);
  }
  HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL bSilent) override { return inner_->put_Silent(bSilent); }
  HRESULT STDMETHODCALLTYPE get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) override {
    return inner_->get_RegisterAsBrowser(pbRegister);
  }
  HRESULT STDMETHODCALLTYPE put_RegisterAsBrowser(VARIANT_BOOL bRegister) override {
    return inner_->put_RegisterAsBrowser(bRegister);
  }
  HRESULT STDMETHODCALLTYPE get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) override {
    return inner_->get_RegisterAsDropTarget(pbRegister);
  }
  HRESULT STDMETHODCALLTYPE put_RegisterAsDropTarget(VARIANT_BOOL bRegister) override {
    return inner_->put_RegisterAsDropTarget(bRegister);
  }
  HRESULT STDMETHODCALLTYPE get_TheaterMode(VARIANT_BOOL* pbRegister) override {
    return inner_->get_TheaterMode(pbRegister);
  }
  HRESULT STDMETHODCALLTYPE put_TheaterMode(VARIANT_BOOL bRegister) override {
    return inner_->put_TheaterMode(bRegister);
  }
  HRESULT STDMETHODCALLTYPE get_AddressBar(VARIANT_BOOL* Value) override {
    return inner_->get_AddressBar(Value);
  }
  HRESULT STDMETHODCALLTYPE put_AddressBar(VARIANT_BOOL Value) override {
    return inner_->put_AddressBar(Value);
  }
  HRESULT STDMETHODCALLTYPE get_Resizable(VARIANT_BOOL* Value) override {
    return inner_->get_Resizable(Value);
  }
  HRESULT STDMETHODCALLTYPE put_Resizable(VARIANT_BOOL Value) override {
    return inner_->put_Resizable(Value);
  }

 private:
  ~StandInControl() override = default;
  HRESULT QueryOtherInterface(REFIID iid, void** object) noexcept override {
    return inner_->QueryInterface(iid, object);
  }

  platform::ComPtr<IWebBrowser2> inner_;
};

class StandInFactory;

// Registers the stand-in for this process's new browser controls for its lifetime. Make it before
// the windows whose controls it should stand in for, and end it after them.
class StandInControls final {
 public:
  StandInControls();
  StandInControls(const StandInControls&) = delete;
  StandInControls& operator=(const StandInControls&) = delete;
  ~StandInControls();

  bool ok() const noexcept { return cookie_ != 0; }
  // The stand-in of a browser made while this is alive; null for any other.
  StandInControl* For(const browser::TWebBrowser& browser) const;
  // A stand-in around a new real control that is never placed in a window, as a page's frame has
  // one of its own; null when none can be made.
  platform::ComPtr<StandInControl> MakeUnplaced() const;
  // Runs as each browser control of this process is asked for, before it is made.
  std::function<void()> OnCreate;

 private:
  platform::OleInitGuard ole_;
  platform::ComPtr<StandInFactory> factory_;
  DWORD cookie_ = 0;
};

}  // namespace sljy::win::test_support
