#include "support/ProgramWindows.h"

#include "windows/app/Wiring.h"

namespace testing_support {

ProgramWindows::ProgramWindows(bool withGameWindow) {
  app.Initialize();
  app.MainFormOnTaskBar = true;
  app::CreateProgramWindows(app, withGameWindow);
}

}  // namespace testing_support
