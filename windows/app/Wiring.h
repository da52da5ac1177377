// The one place that knows all four windows: it makes them in their fixed order and connects each to
// the others through the peers it hands them.
#pragma once

#include "windows/common/Peers.h"
#include "windows/ui/Application.h"

namespace sljy::win::app {

// The real windows, reached through their global references: null until a window is made, and null
// again once it is gone, so a peer of a missing window does nothing.
const common::WindowPeers& ProgramPeers();

// The taskbar host, the backdrop, the launcher and (unless told otherwise) the game window, in this
// order; the first is the application's main window. The game window's construction may already start
// a game in it.
void CreateProgramWindows(ui::TApplication& application, bool withGameWindow = true);

}  // namespace sljy::win::app
