// The executable's pictures: read from its resources, and decoded ahead on a thread while the
// start-up does other work.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Dpi.h"

#include "Picture.h"

namespace sljy::win::ui {

// Decodes the named pictures on a thread of its own, in the order given: TPicture::FromResource
// hands each out once, waiting for it, or decoding it itself when the thread has not reached it
// yet; an error comes out of FromResource as it would without. One at a time in the process; the
// thread stops after its current picture and is joined when this goes.
class TPicturePreload {
 public:
  // Each picture is decoded with the artwork drawing it at `dpi` needs.
  explicit TPicturePreload(std::vector<std::wstring> names, int dpi = core::kDesignDpi);
  ~TPicturePreload();
  TPicturePreload(const TPicturePreload&) = delete;
  TPicturePreload& operator=(const TPicturePreload&) = delete;

  // The forms' pictures, those of the first window on the screen (the launcher) first, each in its
  // form's order: what a start decodes, and in the order the first paint needs them.
  static std::vector<std::wstring> StartupPictureNames();
  // Pictures named and not yet handed out.
  size_t Pending() const;

  struct Queue;

 private:
  std::shared_ptr<Queue> queue_;
  std::thread worker_;
};

}  // namespace sljy::win::ui
