#include "support/ProgramWindows.h"

#include "windows/app/Wiring.h"

namespace sljy::win::test_support {

ProgramWindows::ProgramWindows(bool withGameWindow) {
  app.Initialize();
  app.MainFormOnTaskBar = true;
  app::CreateProgramWindows(app, withGameWindow);
}

}  // namespace sljy::win::test_support
