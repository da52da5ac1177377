// Owners for what GLib, GTK, cairo and libsoup hand out, in the manner of platform/Handles.h: one
// template for pointers, one for ids, move-only, each released by the library's own function.
#pragma once

#include <cairo.h>
#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>
#include <gtk/gtk.h>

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

// A widget held by the program rather than by a container (a top-level window, a menu, a dialog):
// destroyed, which takes it off the screen and out of GTK's own lists, then unreferenced.
inline void DestroyWidget(GtkWidget* widget) noexcept {
  gtk_widget_destroy(widget);
  g_object_unref(widget);
}
using WidgetPtr = std::unique_ptr<GtkWidget, Releaser<DestroyWidget>>;

// A new widget taken into a WidgetPtr: a floating one (a menu) becomes the owner's, a top-level one,
// which GTK holds itself, gets the owner's reference beside GTK's.
inline WidgetPtr AdoptWidget(GtkWidget* widget) noexcept { return WidgetPtr(g_object_ref_sink(widget)); }

// A cancellable handed to calls whose callbacks reach the owner's object: cancelled as it goes, so that
// they end as cancelled and touch nothing.
inline void CancelAndUnref(GCancellable* cancellable) noexcept {
  g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
}
using CancellablePtr = std::unique_ptr<GCancellable, Releaser<CancelAndUnref>>;

// An id GLib hands out for something it keeps running (a main-loop source, a bus name watch), given
// back by its owner; 0 holds nothing.
template <auto Release>
class UniqueId {
 public:
  UniqueId() = default;
  explicit UniqueId(guint id) noexcept : id_(id) {}
  UniqueId(UniqueId&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  UniqueId& operator=(UniqueId&& other) noexcept {
    if (this != &other) reset(std::exchange(other.id_, 0));
    return *this;
  }
  UniqueId(const UniqueId&) = delete;
  UniqueId& operator=(const UniqueId&) = delete;
  ~UniqueId() { reset(); }

  guint get() const noexcept { return id_; }
  explicit operator bool() const noexcept { return id_ != 0; }
  // Forgotten, not given back: a source's callback that returns G_SOURCE_REMOVE ends it itself.
  guint release() noexcept { return std::exchange(id_, 0); }
  void reset(guint id = 0) noexcept {
    if (const guint old = std::exchange(id_, id)) Release(old);
  }

 private:
  guint id_ = 0;
};

// A source of the main context (a timeout, an idle, a Unix signal watch), removed only while still
// attached: one that has run its course is gone already, and removing it again is an error.
inline void RemoveSource(guint id) noexcept {
  if (g_main_context_find_source_by_id(nullptr, id)) g_source_remove(id);
}
using SourceId = UniqueId<RemoveSource>;
using NameWatch = UniqueId<g_bus_unwatch_name>;

// An id a bus connection hands out (a signal subscription, a message filter), given back to that
// connection, which the owner keeps until then.
template <auto Release>
class BusId {
 public:
  BusId() = default;
  BusId(GDBusConnection* bus, guint id) noexcept
      : bus_(id ? static_cast<GDBusConnection*>(g_object_ref(bus)) : nullptr), id_(id) {}
  BusId(BusId&& other) noexcept : bus_(std::move(other.bus_)), id_(std::exchange(other.id_, 0)) {}
  BusId& operator=(BusId&& other) noexcept {
    if (this != &other) {
      reset();
      bus_ = std::move(other.bus_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  BusId(const BusId&) = delete;
  BusId& operator=(const BusId&) = delete;
  ~BusId() { reset(); }

  explicit operator bool() const noexcept { return id_ != 0; }
  void reset() noexcept {
    if (const guint id = std::exchange(id_, 0)) Release(bus_.get(), id);
    bus_.reset();
  }

 private:
  GObjectPtr<GDBusConnection> bus_;
  guint id_ = 0;
};
using BusSubscription = BusId<g_dbus_connection_signal_unsubscribe>;
using BusFilter = BusId<g_dbus_connection_remove_filter>;

// A handler on a GObject's signal whose data is a C++ object, kept by that object: disconnected as it
// goes, so that an emitter that outlives the receiver has nobody to call. An instance that has gone
// first took its handlers with it; the owner holds it only weakly.
class SignalConnection {
 public:
  SignalConnection() noexcept { g_weak_ref_init(&instance_, nullptr); }
  SignalConnection(gpointer instance, gulong handler) noexcept : handler_(handler) {
    g_weak_ref_init(&instance_, handler ? instance : nullptr);
  }
  SignalConnection(SignalConnection&& other) noexcept : handler_(std::exchange(other.handler_, 0)) {
    const GObjectPtr<GObject> instance(static_cast<GObject*>(g_weak_ref_get(&other.instance_)));
    g_weak_ref_init(&instance_, instance.get());
    g_weak_ref_set(&other.instance_, nullptr);
  }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      reset();
      const GObjectPtr<GObject> instance(static_cast<GObject*>(g_weak_ref_get(&other.instance_)));
      g_weak_ref_set(&instance_, instance.get());
      g_weak_ref_set(&other.instance_, nullptr);
      handler_ = std::exchange(other.handler_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() {
    reset();
    g_weak_ref_clear(&instance_);
  }

  void reset() noexcept {
    if (const gulong handler = std::exchange(handler_, 0)) {
      const GObjectPtr<GObject> instance(static_cast<GObject*>(g_weak_ref_get(&instance_)));
      // Destroyed but still referenced (a widget), the instance has dropped its handlers already.
      if (instance && g_signal_handler_is_connected(instance.get(), handler))
        g_signal_handler_disconnect(instance.get(), handler);
    }
    g_weak_ref_set(&instance_, nullptr);
  }

 private:
  GWeakRef instance_;
  gulong handler_ = 0;
};

// Connects `handler` to the instance's signal with `receiver` as its data; the connection is the
// receiver's to keep.
inline SignalConnection Connect(gpointer instance, const char* signal, GCallback handler,
                                gpointer receiver) noexcept {
  return SignalConnection(instance, g_signal_connect(instance, signal, handler, receiver));
}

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
