// Owners for what GLib, GTK, cairo and libsoup hand out, in the manner of platform/Handles.h: one
// template, move-only, released by the library's own function.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <glib.h>

#include <unistd.h>

#include <memory>
#include <utility>

namespace sljy::gtk {

template <auto Release>
struct Releaser {
  template <typename T>
  void operator()(T* p) const noexcept {
    if (p) Release(p);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, Releaser<g_object_unref>>;
using GCharPtr = std::unique_ptr<gchar, Releaser<g_free>>;
using GStrvPtr = std::unique_ptr<gchar*, Releaser<g_strfreev>>;
using GErrorPtr = std::unique_ptr<GError, Releaser<g_error_free>>;
using GBytesPtr = std::unique_ptr<GBytes, Releaser<g_bytes_unref>>;
using GUriPtr = std::unique_ptr<GUri, Releaser<g_uri_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, Releaser<g_variant_unref>>;
using GKeyFilePtr = std::unique_ptr<GKeyFile, Releaser<g_key_file_unref>>;
using CairoSurfacePtr = std::unique_ptr<cairo_surface_t, Releaser<cairo_surface_destroy>>;
using CairoRegionPtr = std::unique_ptr<cairo_region_t, Releaser<cairo_region_destroy>>;

// A file descriptor, closed by its owner; -1 holds nothing.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace sljy::gtk
