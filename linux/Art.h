// The artwork built into the executable (res/art as a GResource), decoded by our own PNG reader.
#pragma once

#include "linux/Owners.h"

namespace sljy::gtk {

// The picture res/art/<name>.png as a premultiplied cairo surface, drawn at the artwork scale (100, 150
// or 200 %: <name>, <name>_150, <name>_200) with cairo's device scale set to match, so that it always
// measures its 96-DPI size and a scaled screen gets the finer drawing. Throws std::runtime_error when the
// picture is missing or does not decode (a build fault, never outside input).
CairoSurfacePtr LoadPicture(const char* name, int artworkScale);
// At the program's artwork scale.
CairoSurfacePtr LoadPicture(const char* name);

// The artwork scale the program's pictures are drawn at: the one the screen's scale factor needs
// (GDK_SCALE=2 takes the 200 % drawing). Set once the display is open.
int ArtworkScale();
void SetArtworkScale(int scale);
// The scale for the default display's monitors: the largest scale factor among them.
int ArtworkScaleForDisplay();

// The program's icon for every window (task lists, Alt+Tab), at each size the artwork has.
void SetDefaultWindowIcon();

// A picture's size in the units it is drawn in (its pixels over its device scale).
double PictureWidth(cairo_surface_t* picture);
double PictureHeight(cairo_surface_t* picture);

// The raw PNG bytes, for the desktop entries' icon.
GBytesPtr PictureFile(const char* name);

}  // namespace sljy::gtk
