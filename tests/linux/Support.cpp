/*
 * Gives the tests their tools for driving GTK windows, web views, child programs, the X display
 * and the test portal. Most waiting goes through the free WaitFor, which turns the default main
 * loop until a condition holds, so asynchronous callbacks arrive while a test seems to stand
 * still. Helpers that start asynchronous work hand a local result to a callback and then wait on
 * its flag. Programs are spawned without automatic reaping, so whoever holds the pid has to wait
 * for it. The portal is scripted and its log read back over plain HTTP.
 */
#include "tests/linux/Support.h"

#include <gtest/gtest.h>
// After gtest: X11 defines None.
#include <gdk/gdkx.h>
#include <signal.h>
#include <sys/wait.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib-unix.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "linux/LoginService.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"

namespace sljy::gtk::test_support {

// Handlers are added in the order of kDomains, and the destructor relies on that order to pair
// them again. GLib keeps the bare this pointer, so the object must stay at its address while the
// handlers are installed. The fatal flag is in the mask so that a message GLib has been told to
// treat as fatal still reaches Record.
ConsoleRecord::ConsoleRecord() {
  for (const char* domain : kDomains)
    handlers_.push_back(g_log_set_handler(
        domain, GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_FLAG_FATAL), &Record,
        this));
}

// A handler id counts within its own domain, so the id at index i has to be removed with
// kDomains[i].
ConsoleRecord::~ConsoleRecord() {
  for (std::size_t i = 0; i < handlers_.size(); ++i) g_log_remove_handler(kDomains[i], handlers_[i]);
}

// A message logged without a domain comes in with a null one and is kept as ": message".
void ConsoleRecord::Record(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self) {
  static_cast<ConsoleRecord*>(self)->lines_.push_back(std::string(domain ? domain : "") + ": " + message);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The condition is tested once before the loop, so one that already holds returns at once, even
// with a limit of zero. The limit is looked at between iterations: a callback or a condition that
// blocks can overrun it.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // A ticking source so that a blocking iteration wakes up to look at the condition again.
  const guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < end) {
    // Blocks until some source is ready, which the tick makes about 20 ms at the longest, and
    // dispatches the program's own events as well.
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  // The tick's callback asks to go on each time, so the source still exists here and its id is
  // valid.
  g_source_remove(tick);
  return held;
}

// Judges the view as it stands now, so a matching page that is already loaded passes at once. To
// catch a page that may be replaced quickly, use Loads, which remembers.
bool WaitForPage(WebKitWebView* view, const std::string& part, std::chrono::milliseconds limit) {
  return WaitFor(
      [&] {
        // Null until the view has been given something to load.
        const char* uri = webkit_web_view_get_uri(view);
        return uri && std::string(uri).find(part) != std::string::npos && !webkit_web_view_is_loading(view);
      },
      limit);
}

// Loads finished before this object was made are not recorded, so make it before starting the
// navigation. The view must still be alive when the destructor disconnects.
Loads::Loads(WebKitWebView* view)
    : view_(view), handler_(g_signal_connect(view, "load-changed", G_CALLBACK(OnChanged), this)) {}

Loads::~Loads() { g_signal_handler_disconnect(view_, handler_); }

void Loads::OnChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  // WebKit reports a load as finished after an error too, so an address in the list does not prove
  // that the page arrived whole.
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  static_cast<Loads*>(self)->finished_.emplace_back(uri ? uri : "");
}

// Searches the loads finished since construction, so an earlier one that matches satisfies the
// wait immediately.
bool Loads::WaitFor(const std::string& part, std::chrono::milliseconds limit) {
  // The qualified name is needed: inside the class, plain WaitFor means this method.
  return test_support::WaitFor(
      [&] {
        for (const std::string& uri : finished_)
          if (uri.find(part) != std::string::npos) return true;
        return false;
      },
      limit);
}

// Makes an asynchronous evaluation look synchronous by turning the main loop until the callback
// sets done. A script error or a time-out marks the test as failed but does not stop it, and the
// caller then gets "".
std::string RunScript(WebKitWebView* view, const std::string& script) {
  struct Outcome {
    bool done = false;
    std::string value;
    std::string error;
  } outcome;
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value) {
          // Converted like other values, undefined would become the text "undefined"; left out, a
          // script without a result gives "". A null result still gives "null".
          if (!jsc_value_is_undefined(value)) {
            gtk::GCharPtr text(jsc_value_to_string(value));
            out->value = text.get();
          }
          g_object_unref(value);
        } else {
          out->error = error ? error->message : "script failed";
          if (error) g_error_free(error);
        }
        out->done = true;
      },
      &outcome);
  EXPECT_TRUE(WaitFor([&] { return outcome.done; }, 10s)) << script;
  EXPECT_EQ(outcome.error, "") << script;
  return outcome.value;
}

gtk::Folders TestFolders() { return gtk::Folders::ForUser(); }

// Fetches the whole log anew on each call. Tests take its size before acting and pass that to
// CountServed as the start. A missing field reads as "", while an answer that is not JSON throws.
std::vector<Served> PortalLog() {
  const std::string text = gtk::HttpGet("http://www." + gtk::Portal().domain + "/_test/log");
  std::vector<Served> log;
  for (const auto& entry : nlohmann::json::parse(text))
    log.push_back({entry.value("host", ""), entry.value("path", ""), entry.value("cookie", ""),
                   entry.value("user_agent", ""), entry.value("accept", "")});
  return log;
}

// Counts by substring from index from onwards: with 7 entries logged before the action, from = 7
// skips them. The part "key=SLOW" would also match "key=SLOWANSWER", so callers must choose parts
// that tell such paths apart.
std::size_t CountServed(const std::vector<Served>& log, const std::string& pathPart, std::size_t from) {
  std::size_t count = 0;
  for (std::size_t i = from; i < log.size(); ++i)
    if (log[i].path.find(pathPart) != std::string::npos) ++count;
  return count;
}

// The fatal assertions below leave this function alone; the calling test runs on after a failure.
void ScriptLoginReply(const LoginReplyScript& reply) {
  // The portal writes the body's characters as bytes (Latin-1): each byte travels as its own code point.
  std::string body;
  // Unsigned matters: as a signed char, a byte of 0x80 or more would be negative and take the
  // ASCII branch.
  for (const unsigned char c : reply.body) {
    if (c < 0x80) {
      body += static_cast<char>(c);
    } else {
      // Two-byte UTF-8: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29). This lets a body that
      // is not valid UTF-8 travel too, which the JSON dump would otherwise refuse.
      body += static_cast<char>(0xC0 | (c >> 6));
      body += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  nlohmann::json script{{"body", body}, {"status", reply.status}};
  if (reply.stallSeconds > 0) script["stall"] = reply.stallSeconds;
  if (reply.delaySeconds > 0) script["delay"] = reply.delaySeconds;
  // The first assignment creates the "headers" object, so a reply without headers sends no such
  // key.
  for (const auto& [name, value] : reply.headers) script["headers"][name] = value;
  const std::string json = script.dump();
  gtk::GObjectPtr<SoupSession> session(soup_session_new());
  const std::string address = "http://www." + gtk::Portal().domain + "/_test/login-reply";
  gtk::GObjectPtr<SoupMessage> message(soup_message_new("POST", address.c_str()));
  gtk::GBytesPtr request(g_bytes_new(json.data(), json.size()));
  soup_message_set_request_body_from_bytes(message.get(), "application/json", request.get());
  GError* error = nullptr;
  gtk::GBytesPtr answer(soup_session_send_and_read(session.get(), message.get(), nullptr, &error));
  ASSERT_TRUE(answer) << (error ? error->message : "");
  ASSERT_EQ(soup_message_get_status(message.get()), 204u);
}

// Call this before the step that opens the dialog: it returns at once, and a timer on the main
// loop does the answering, even while a modal dialog runs a loop of its own. The Dialog passed in
// must live until then.
void AnswerNextDialog(GtkResponseType response, Dialog* seen) {
  struct Pending {
    GtkResponseType response;
    Dialog* seen;
  };
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        GList* windows = gtk_window_list_toplevels();
        GtkWidget* dialog = nullptr;
        for (GList* w = windows; w; w = w->next)
          if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_mapped(GTK_WIDGET(w->data)))
            dialog = GTK_WIDGET(w->data);
        // Frees the list cells alone; the windows in them belong to GTK.
        g_list_free(windows);
        if (!dialog) return G_SOURCE_CONTINUE;
        Dialog& seen = *pending->seen;
        seen.seen = true;
        seen.caption = gtk_window_get_title(GTK_WINDOW(dialog));
        gchar* text = nullptr;
        g_object_get(dialog, "text", &text, "message-type", &seen.type, nullptr);
        seen.text = text ? text : "";
        g_free(text);
        GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        seen.okIsDefault = ok && gtk_widget_has_default(ok);
        // Comes after the reading, because the response may destroy the dialog.
        gtk_dialog_response(GTK_DIALOG(dialog), pending->response);
        // The source owns its Pending and gives it up here, in the same call that removes the
        // source.
        delete pending;
        return G_SOURCE_REMOVE;
      },
      new Pending{response, seen});
}

// Returns the child's pid, or 0 when it could not be started. The caller must wait for the child,
// since GLib is told not to reap it.
GPid StartProgramCopy(const std::string& home, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string program = home + "/" + name;
  // Linux refuses to write to a program file that is being executed, so a second start under the
  // same name uses the copy already there.
  if (!g_file_test(program.c_str(), G_FILE_TEST_EXISTS)) {
    gchar* data = nullptr;
    gsize size = 0;
    EXPECT_TRUE(g_file_get_contents(SLJY_TEST_EXE, &data, &size, nullptr));
    const gtk::GCharPtr owned(data);
    EXPECT_TRUE(g_file_set_contents_full(program.c_str(), data, static_cast<gssize>(size),
                                         G_FILE_SET_CONTENTS_NONE, 0755, nullptr));
  }
  gchar** env = g_get_environ();
  // The setter consumes the array and may return a moved one, hence the reassignment each time.
  env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CACHE_HOME", (home + "/cache").c_str(), TRUE);
  env = g_environ_setenv(env, "XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
  // Set last, so a test's own values win over the folders above.
  for (const auto& [variable, value] : environment)
    env = g_environ_setenv(env, variable.c_str(), value.c_str(), TRUE);
  const char* argv[] = {program.c_str(), nullptr};
  GPid pid = 0;
  GError* error = nullptr;
  const bool started = g_spawn_async(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_DO_NOT_REAP_CHILD,
                                     nullptr, nullptr, &pid, &error);
  g_strfreev(env);
  EXPECT_TRUE(started) << (error ? error->message : "");
  if (error) g_error_free(error);
  return started ? pid : 0;
}

// A failed start marks the test as failed and leaves pid_ at 0, which the destructor takes as
// nothing to end.
Companion::Companion(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                              G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                     nullptr, nullptr, &pid_, &error)) {
    ADD_FAILURE() << argv[0] << ": " << (error ? error->message : "cannot start");
    if (error) g_error_free(error);
    pid_ = 0;
  }
}

Companion::~Companion() {
  if (pid_ <= 0) return;
  // Asked to end, it tidies up after itself (a window manager gives up its hold on the screen).
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Up to 100 looks 50 ms apart, about 5 seconds.
  for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) g_usleep(50 * 1000);
  // Zero means still running. If the loop above has already reaped the child, this call returns -1
  // and the kill is skipped.
  if (::waitpid(pid_, &status, WNOHANG) == 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
  }
  g_spawn_close_pid(pid_);
  // Let the display settle: the windows it managed are given back to the root window.
  WaitFor([] { return false; }, 200ms);
}

namespace {

// Null without a display or on another backend such as Wayland; the callers then return false.
Display* XDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display) ? GDK_DISPLAY_XDISPLAY(display) : nullptr;
}

}  // namespace

// Registers a shell script as the handler for http and https, so that opening a link appends its
// address to the returned file. It writes to the user data and config folders as GLib gives them
// to this process. The record file does not exist until a first link is opened.
std::string RecordDefaultBrowser() {
  const std::string record = std::string(g_get_user_data_dir()) + "/opened.txt";
  const std::string applications = std::string(g_get_user_data_dir()) + "/applications";
  EXPECT_EQ(g_mkdir_with_parents(applications.c_str(), 0700), 0);
  const std::string script = applications + "/recorder.sh";
  const std::string recorder = "#!/bin/sh\necho \"$1\" >> '" + record + "'\n";
  EXPECT_TRUE(g_file_set_contents_full(script.c_str(), recorder.c_str(), -1, G_FILE_SET_CONTENTS_NONE, 0755,
                                       nullptr));
  const std::string entry =
      "[Desktop Entry]\nType=Application\nName=Recorder\n"
      "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nExec=" +
      script + " %u\n";
  EXPECT_TRUE(g_file_set_contents((applications + "/recorder.desktop").c_str(), entry.c_str(), -1, nullptr));
  const std::string config = g_get_user_config_dir();
  EXPECT_EQ(g_mkdir_with_parents(config.c_str(), 0700), 0);
  EXPECT_TRUE(g_file_set_contents((config + "/mimeapps.list").c_str(),
                                  "[Default Applications]\nx-scheme-handler/http=recorder.desktop\n"
                                  "x-scheme-handler/https=recorder.desktop\n",
                                  -1, nullptr));
  return record;
}

// A missing file means that nothing has been opened yet. Blank pieces are dropped: "a\nb\n" splits
// into "a", "b" and "", and gives two lines.
std::vector<std::string> OpenedInDefaultBrowser(const std::string& record) {
  std::vector<std::string> lines;
  gchar* text = nullptr;
  if (!g_file_get_contents(record.c_str(), &text, nullptr, nullptr)) return lines;
  const GStrvPtr split(g_strsplit(text, "\n", -1));
  g_free(text);
  for (gchar** line = split.get(); *line; ++line)
    if (**line) lines.emplace_back(*line);
  return lines;
}

// Returns the peak absolute sample heard during span: 0 for silence, 32768 at most, and -1 when
// there is no PULSE_SERVER or the recorder cannot be started.
int LoudestSample(std::chrono::milliseconds span) {
  if (!g_getenv("PULSE_SERVER")) return -1;
  const char* argv[] = {"parec",
                        "--raw",
                        "--format=s16le",
                        "--channels=1",
                        "--rate=8000",
                        "--latency-msec=50",
                        "--device=sljy_test.monitor",
                        nullptr};
  GPid pid = 0;
  int out = -1;
  if (!g_spawn_async_with_pipes(
          nullptr, const_cast<gchar**>(argv), nullptr,
          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
          nullptr, &pid, nullptr, &out, nullptr, nullptr))
    return -1;
  // Otherwise a read from an empty pipe would hold up the main loop.
  g_unix_set_fd_nonblocking(out, TRUE, nullptr);
  int loudest = 0;
  std::string pending;
  const auto drain = [&] {
    char buffer[4096];
    for (ssize_t got; (got = ::read(out, buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t at = 0;
      for (; at + 1 < pending.size(); at += 2) {
        // Low byte first: 0x00 then 0x80 makes 0x8000, which is -32768 as 16 bits. Its absolute
        // value fits the wider int.
        const auto sample = static_cast<std::int16_t>(static_cast<unsigned char>(pending[at]) |
                                                      (static_cast<unsigned char>(pending[at + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
      }
      // A read may end in the middle of a sample: of 4095 bytes, 2047 samples are used and the odd
      // byte waits for the next read.
      pending.erase(0, at);
    }
  };
  // The page's engine plays from its own process; the loop runs so that this one answers it meanwhile.
  WaitFor(
      [&] {
        drain();
        return false;
      },
      span);
  // Picks up what arrived after the last look, before the recorder is ended.
  drain();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
  ::close(out);
  return loudest;
}

// True when the command started and exited with 0. The main loop stands still until it ends, so
// the command must not depend on an answer from this process.
bool RunQuietly(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  gint status = 0;
  return g_spawn_sync(
             nullptr, const_cast<gchar**>(argv.data()), nullptr,
             GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
             nullptr, nullptr, nullptr, nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// The exit status is not looked at, and a command that cannot start gives "" just like one that
// prints nothing.
std::string CommandOutput(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  gchar* out = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr, &out,
                    nullptr, nullptr, nullptr))
    return "";
  const gtk::GCharPtr owned(out);
  return out ? out : "";
}

// Works in two stages, first the announcement and then proof by a probe window. Each has the whole
// limit to itself, so the call can take about twice that.
bool WaitForWindowManager(std::chrono::milliseconds limit) {
  Display* display = XDisplay();
  if (!display) return false;
  const Window root = DefaultRootWindow(display);
  // How many items a window's property of that type holds (0 when it is not there), and its first.
  const auto read = [&](Window window, const char* name, Atom kind, unsigned long* first = nullptr) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Length 1 asks for a single 32-bit unit, so the count is 0 or 1 for the properties read here,
    // enough to tell whether they are set.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, kind, &type,
                           &format, &items, &after, &data) != Success)
      return 0UL;
    // Xlib hands out 32-bit items as unsigned long, even where that type has 64 bits.
    if (first && data && items > 0) *first = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return type == kind ? items : 0UL;
  };
  const bool announced = WaitFor(
      [&] {
        unsigned long child = 0;
        if (read(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &child) != 1 || !child) return false;
        // GDK reads the supported list once per window manager: read before the manager has written
        // it, the desktop's work area and states stay unknown to this process for good.
        if (read(root, "_NET_SUPPORTED", XA_ATOM) == 0) return false;
        // A window manager that has ended may leave the property behind: its window must still exist.
        GdkDisplay* gdk = gdk_display_get_default();
        // Asking about a window that is gone raises an X error, which would end the test program
        // if it were not trapped.
        gdk_x11_display_error_trap_push(gdk);
        XWindowAttributes attributes{};
        const bool alive = XGetWindowAttributes(display, child, &attributes) != 0;
        return gdk_x11_display_error_trap_pop(gdk) == 0 && alive;
      },
      limit);
  if (!announced) return false;
  // Announced is not yet managing: openbox names itself before it has looked at the windows already
  // there, and a window mapped in between is never managed (a panel's strut is then ignored). A fresh
  // window that it takes (gives WM_STATE) shows that it manages new windows.
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A new probe each round, because one mapped too early would stay unmanaged however long it was
  // watched. With 2 seconds left, that makes about four tries of 500 ms.
  while (std::chrono::steady_clock::now() < deadline) {
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display, probe);
    XFlush(display);
    const bool managed = WaitFor([&] { return read(probe, "WM_STATE", wmState) > 0; }, 500ms);
    XDestroyWindow(display, probe);
    XFlush(display);
    if (managed) return true;
  }
  return false;
}

// A tray shows itself by owning a selection named after the screen, _NET_SYSTEM_TRAY_S0 for screen
// 0. With present false this waits until the owner is gone; without an X display it returns false
// in both cases.
bool WaitForXEmbedTray(bool present, std::chrono::milliseconds limit) {
  Display* display = XDisplay();
  if (!display) return false;
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return WaitFor([&] { return (XGetSelectionOwner(display, selection) != 0) == present; }, limit);
}

}  // namespace sljy::gtk::test_support
