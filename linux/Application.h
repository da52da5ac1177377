// The Linux launcher as one GtkApplication per user: the first start is the launcher, a later start
// meets it on the session bus under a fixed application id and ends. A plain second start brings the
// running launcher's visible window to the front; a start by key (sljy-KEY) hands its key to the running
// launcher, which starts that game.
#pragma once

#include "core/ProductNames.h"

namespace sljy::gtk {

using core::names::kApplicationId;
// The running launcher's actions on the bus (org.gtk.Actions), at the path GApplication derives from
// the id.
using core::names::kApplicationPath;

// The process entry's work: the command line, then the launcher or the meeting with a running one.
// The process's exit status.
int RunApplication(int argc, char** argv);

}  // namespace sljy::gtk
