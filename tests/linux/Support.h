// Driving the Linux launcher in the test's own process: the GLib main loop with bounded waits, page
// scripts, the demo portal's record, and answers to the program's dialogs.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "linux/Program.h"

namespace sljy::gtk::test_support {

using namespace std::chrono_literals;

// The criticals and warnings GLib, GDK and GTK print while it lives: a call made the wrong way, or at
// the wrong time, on this desktop.
class ConsoleRecord {
 public:
  ConsoleRecord();
  ~ConsoleRecord();
  ConsoleRecord(const ConsoleRecord&) = delete;
  ConsoleRecord& operator=(const ConsoleRecord&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  static constexpr const char* kDomains[] = {"Gdk", "Gtk", "GLib", "GLib-GObject", "GLib-GIO"};
  static void Record(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self);
  std::vector<guint> handlers_;
  std::vector<std::string> lines_;
};

// The lines, one after another, for a test's message.
std::string Joined(const std::vector<std::string>& lines);

// Runs the main loop until `done` holds or the limit passes; whether it holds.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s);

// Until the view has finished loading an address that contains `part`.
bool WaitForPage(WebKitWebView* view, const std::string& part, std::chrono::milliseconds limit = 20s);

// The loads a view finishes from now on. A wait for a page after an action waits for one of these: the
// page already showing also has the address and is not loading until the action's load has begun.
class Loads {
 public:
  explicit Loads(WebKitWebView* view);
  ~Loads();
  Loads(const Loads&) = delete;
  Loads& operator=(const Loads&) = delete;

  // Until a load finished since this object was made has an address that contains `part`.
  bool WaitFor(const std::string& part, std::chrono::milliseconds limit = 20s);

 private:
  static void OnChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  WebKitWebView* view_;
  gulong handler_;
  std::vector<std::string> finished_;
};

// The script's result as text ("" for undefined); fails the test on a script error.
std::string RunScript(WebKitWebView* view, const std::string& script);

// The folders of this test process (under a temporary home made by the test's main).
gtk::Folders TestFolders();

// What the demo portal served, in order.
struct Served {
  std::string host;
  std::string path;
  std::string cookie;
  std::string userAgent;
  std::string accept;
};
std::vector<Served> PortalLog();
std::size_t CountServed(const std::vector<Served>& log, const std::string& pathPart, std::size_t from = 0);

// The login-address service's next answer: these body bytes with this status and these headers, or
// no answer at all for `stallSeconds`; the answer comes after `delaySeconds`.
struct LoginReplyScript {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  LoginReplyScript(std::string body, int status = 200, Headers headers = {}, double stallSeconds = 0)
      : body(std::move(body)), status(status), headers(std::move(headers)), stallSeconds(stallSeconds) {}
  std::string body;
  int status;
  Headers headers;
  double stallSeconds;
  double delaySeconds = 0;
};
void ScriptLoginReply(const LoginReplyScript& reply);

// Answers the next message dialog with `response` once it shows, keeping its caption and text.
struct Dialog {
  bool seen = false;
  std::string caption;
  std::string text;
  bool okIsDefault = false;
  GtkMessageType type = GTK_MESSAGE_OTHER;
};
void AnswerNextDialog(GtkResponseType response, Dialog* seen);

// Starts a copy of the program named `name` in `home` (copied there unless a file of that name is
// there already), with that folder as its home and XDG folders and `environment` (name, value) added to
// the test's; not reaped. 0 when it cannot start.
GPid StartProgramCopy(const std::string& home, const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

// A program that runs beside the test on its display (a window manager, a panel), ended with the test.
class Companion {
 public:
  explicit Companion(std::vector<std::string> argv);
  ~Companion();
  Companion(const Companion&) = delete;
  Companion& operator=(const Companion&) = delete;
  bool Started() const { return pid_ > 0; }

 private:
  GPid pid_ = 0;
};

// Makes a recorder the user's default browser for http and https: each address it is asked to open
// becomes a line of the file whose path this answers.
std::string RecordDefaultBrowser();

// The addresses the recorder has been asked to open, in order.
std::vector<std::string> OpenedInDefaultBrowser(const std::string& record);

// The loudest sample the sound server's null sink plays over `span` (tools/lib/sound-server), heard on
// its monitor with parec: 0 for silence or nothing playing, -1 when there is no sound server to hear.
int LoudestSample(std::chrono::milliseconds span = 1500ms);

// Runs a program found on PATH, its output discarded; true when it ran and exited with 0.
bool RunQuietly(std::vector<const char*> argv);

// What a program found on PATH printed (its errors discarded); "" when it could not run.
std::string CommandOutput(std::vector<const char*> argv);

// Until a window manager has announced itself on the X display (_NET_SUPPORTING_WM_CHECK), said what
// it supports (_NET_SUPPORTED) and manages the windows mapped from now on.
bool WaitForWindowManager(std::chrono::milliseconds limit = 15s);
// Until an XEmbed tray manager owns the screen's tray selection, or, with `present` false, none does.
bool WaitForXEmbedTray(bool present = true, std::chrono::milliseconds limit = 15s);

}  // namespace sljy::gtk::test_support
