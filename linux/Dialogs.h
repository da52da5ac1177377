// The player's questions and the program's messages: modal message dialogs with the same captions and
// texts as the Windows build.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace sljy::gtk {

// The question with OK and Cancel and the information icon, OK the default button unless a question
// that loses the player's data asks for Cancel; true on OK.
bool Confirmed(const char* question, bool okIsDefault = true);

// A message with OK, captioned with the program's name.
void ShowMessage(const std::string& text);

// An error with OK and the error icon, captioned with the program's name.
void ShowError(const std::string& text);

// The program's name as the title of its messages.
const std::string& ProgramTitle();

// Runs a command from a GTK or GLib callback: nothing may leave it, and an error is shown to the player.
void RunGuarded(const std::function<void()>& command) noexcept;

// The window the dialogs belong to: the program's visible window, if any.
void SetDialogOwner(GtkWindow* (*owner)());

}  // namespace sljy::gtk
