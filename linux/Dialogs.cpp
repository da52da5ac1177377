#include "linux/Dialogs.h"

#include <exception>

#include "core/Texts.h"
#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

GtkWindow* (*dialogOwner)() = nullptr;

int RunDialog(GtkMessageType type, GtkButtonsType buttons, const char* caption, const char* text,
              GtkResponseType defaultResponse = GTK_RESPONSE_OK) {
  GtkWindow* owner = dialogOwner ? dialogOwner() : nullptr;
  const WidgetPtr owned(AdoptWidget(gtk_message_dialog_new(
      owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, buttons,
      "%s", text)));
  GtkWindow* dialog = GTK_WINDOW(owned.get());
  gtk_window_set_title(dialog, caption);
  gtk_window_set_position(dialog, owner ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(dialog, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultResponse);
  return gtk_dialog_run(GTK_DIALOG(dialog));
}

}  // namespace

bool Confirmed(const char* question, bool okIsDefault) {
  return RunDialog(GTK_MESSAGE_INFO, GTK_BUTTONS_OK_CANCEL, core::texts::kQuestionCaption.utf8, question,
                   okIsDefault ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL) == GTK_RESPONSE_OK;
}

void ShowMessage(const std::string& text) {
  RunDialog(GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, ProgramTitle().c_str(), text.c_str());
}

void ShowError(const std::string& text) {
  RunDialog(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, ProgramTitle().c_str(), text.c_str());
}

const std::string& ProgramTitle() {
  // The program's own name, whatever the file is called: a start by key carries the key in its name.
  static const std::string title = core::texts::kProgramName.utf8;
  return title;
}

void RunGuarded(const std::function<void()>& command) noexcept {
  try {
    try {
      command();
    } catch (const std::exception& e) {
      ShowError(e.what());
    }
  } catch (...) {
    // Not even the error box could be shown: there is nothing left to report with.
  }
}

void SetDialogOwner(GtkWindow* (*owner)()) { dialogOwner = owner; }

}  // namespace sljy::gtk
