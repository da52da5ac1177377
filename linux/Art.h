// The artwork built into the executable (res/art as a GResource), decoded by our own PNG reader.
#pragma once

#include "linux/Owners.h"

namespace shell {

// The picture res/art/<name>.png as a premultiplied cairo surface. Throws std::runtime_error when the
// picture is missing or does not decode (a build fault, never outside input).
CairoSurfacePtr LoadPicture(const char* name);

// The raw PNG bytes, for the desktop entries' icon.
GBytesPtr PictureFile(const char* name);

}  // namespace shell
