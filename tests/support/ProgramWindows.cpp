/*
 * Creates the program's forms through app in a fixed order, with Form2 last and only when
 * withGameWindow is set.
 */
#include "support/ProgramWindows.h"

#include "game/GameView.h"
#include "hostwindows/Unit3.h"
#include "hostwindows/Unit6.h"
#include "launcher/LoginView.h"

namespace testing_support {

ProgramWindows::ProgramWindows(bool withGameWindow) {
  app.Initialize();
  app.MainFormOnTaskBar = true;
  app.CreateForm(Form6);
  app.CreateForm(Form3);
  app.CreateForm(Form1);
  if (withGameWindow) app.CreateForm(Form2);
}

}  // namespace testing_support
