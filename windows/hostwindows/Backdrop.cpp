#include "Backdrop.h"

#include "core/ProductNames.h"

namespace sljy::win::hostwindows {

Backdrop::Backdrop(ui::TApplication* owner, const common::WindowPeers& peers)
    : TForm(owner, {.ClassName = core::names::kBackdropClass,
                    .Caption = core::names::kBackdropCaption,
                    .ClientWidth = 488,  // the launcher's first paint sizes it to the skin
                    .ClientHeight = 281,
                    .Color = ui::clBtnFace,
                    .DoubleBuffered = true,
                    .Visible = false}),
      peers_(peers) {
  OnShow = [this](ui::TObject* sender) { FormShow(sender); };
  OnHide = [this](ui::TObject* sender) { FormHide(sender); };
  const LONG exStyle = ::GetWindowLongW(Handle(), GWL_EXSTYLE);
  if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongW(Handle(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  // Nothing of it shows until the launcher's first paint gives it content.
  Show();
  peers_.launcher.Show();
  BringToFront();
}

void Backdrop::FormShow(ui::TObject*) { peers_.launcher.Show(); }

void Backdrop::FormHide(ui::TObject*) { peers_.launcher.Hide(); }

void Backdrop::WndProc(ui::TMessage& message) {
  if (message.Msg == WM_DPICHANGED) {
    // Its size, place and content are the launcher's, which lays itself out again and repaints it.
    message.Result = 0;
    return;
  }
  TForm::WndProc(message);
  switch (message.Msg) {
    case WM_NCHITTEST:
      // The whole picture is a caption: dragging it moves the backdrop, and the launcher follows.
      message.Result = HTCAPTION;
      break;
    case WM_WINDOWPOSCHANGING: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      if (!(pos->flags & SWP_NOMOVE)) peers_.launcher.MoveTo(pos->x, pos->y);
      break;
    }
    default:
      break;
  }
}

}  // namespace sljy::win::hostwindows
