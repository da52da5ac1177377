/*
 * Initializes the application before building the windows, which are constructed with a reference
 * to it.
 */
#include "support/ProgramWindows.h"

namespace sljy::win::test_support {

ProgramWindows::ProgramWindows(bool withGameWindow) {
  app.Initialize();
  app.MainFormOnTaskBar = true;
  windows.emplace(app, withGameWindow);
}

}  // namespace sljy::win::test_support
