/*
 * Builds and owns the parts that all windows share: the browser context with its stored login, the
 * launcher and game windows, the tray icon and the hot keys. The windows reach one another through
 * small link objects that look up their target in the program at each call. Construction order
 * matters: folders and context first, then links, then windows. Hot keys are held only while there
 * is a game and they have been asked for.
 */
#include "linux/Program.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include "core/ProductNames.h"
#include "linux/Art.h"
#include "linux/Dialogs.h"
#include "linux/GameWindow.h"
#include "linux/HotKeys.h"
#include "linux/LauncherWindow.h"
#include "linux/Tray.h"
#include "linux/WindowFront.h"

namespace sljy::gtk {

namespace {

// VisibleWindow is handed over as a plain function and gets no object, so it finds the program
// here. Null outside the program's life, and then there is no dialog owner.
Program* current = nullptr;

GtkWindow* VisibleWindow() {
  if (!current) return nullptr;
  // The game window wins when both are visible.
  if (gtk_widget_get_visible(GTK_WIDGET(current->Game().Window()))) return current->Game().Window();
  if (gtk_widget_get_visible(GTK_WIDGET(current->Launcher().Window()))) return current->Launcher().Window();
  return nullptr;
}

// The cookie store can be written: its file opens for writing and its file system is neither read-only
// nor full.
bool Writable(const std::string& file) {
  // Creates the file if it is missing, readable by the user alone, so a first start is tested in
  // the same way as later ones.
  const int fd = g_open(file.c_str(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) return false;
  close(fd);
  GObjectPtr<GFile> location(g_file_new_for_path(file.c_str()));
  GObjectPtr<GFileInfo> info(g_file_query_filesystem_info(
      location.get(), G_FILE_ATTRIBUTE_FILESYSTEM_READONLY "," G_FILE_ATTRIBUTE_FILESYSTEM_FREE, nullptr,
      nullptr));
  if (!info) return true;  // nothing more known
  if (g_file_info_get_attribute_boolean(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_READONLY)) return false;
  constexpr guint64 kRoomForTheLogin = 1024 * 1024;
  // A file system that does not tell its free space counts as writable. Otherwise 1 MiB is the
  // limit: 1048576 free bytes pass, 1048575 do not.
  return !g_file_info_has_attribute(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE) ||
         g_file_info_get_attribute_uint64(info.get(), G_FILE_ATTRIBUTE_FILESYSTEM_FREE) >= kRoomForTheLogin;
}

}  // namespace

// The peers the windows are handed: made before the windows, each reaches its window once it exists.
class Program::LauncherLink final : public LauncherPeer {
 public:
  explicit LauncherLink(Program& program) : program_(program) {}
  void Show() override { program_.Launcher().Show(); }
  void GoHome() override { program_.Launcher().GoHome(); }
  void QuitCommand() override { program_.Launcher().QuitCommand(); }

 private:
  Program& program_;
};

class Program::GameLink final : public GamePeer {
 public:
  explicit GameLink(Program& program) : program_(program) {}
  void SetTitleText(const char* title) override { program_.Game().SetTitleText(title); }
  void RestoreFromTray() override { program_.Game().RestoreFromTray(); }
  void TrayUnseen() override { program_.Game().TrayUnseen(); }
  void BossKeyToggle() override { program_.Game().BossKeyToggle(); }
  void ToggleFullScreen() override { program_.Game().ToggleFullScreen(); }
  void Refresh() override { program_.Game().Refresh(); }
  void ClearCache() override { program_.Game().ClearCache(); }
  void EnableAutoRun() override { program_.Game().EnableAutoRun(); }

 private:
  Program& program_;
};

class Program::TrayLink final : public TrayPeer {
 public:
  explicit TrayLink(Program& program) : program_(program) {}
  TrayHost FindHost() const override { return program_.TrayIcon().FindHost(); }
  void Add() override { program_.TrayIcon().Add(); }
  void Remove() override { program_.TrayIcon().Remove(); }

 private:
  Program& program_;
};

// The desktop entry stays empty unless a real desktop folder exists, so users of these folders
// must expect an empty path there.
Folders Folders::ForUser() {
  Folders folders;
  const std::string own = std::string("/") + core::names::kBrandFolder + "/" + core::names::kGameFolder;
  folders.data = g_get_user_data_dir() + own;
  folders.cache = g_get_user_cache_dir() + own;
  folders.applications = std::string(g_get_user_data_dir()) + "/applications";
  folders.autostart = std::string(g_get_user_config_dir()) + "/autostart";
  // GLib answers the home folder where no desktop folder is configured: no entry goes there.
  const char* desktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  if (desktop && std::string_view(desktop) != g_get_home_dir() && g_file_test(desktop, G_FILE_TEST_IS_DIR))
    folders.desktop = desktop;
  return folders;
}

Program::Program(Folders folders) : folders_(std::move(folders)) {
  // Set before the windows are made, as they load their pictures while being built.
  SetArtworkScale(ArtworkScaleForDisplay());
  SetDefaultWindowIcon();
  // Persistent per-user folders: the login (a cookie) survives restarts and cache purges.
  const std::string data = folders_.WebKitData();
  const std::string cache = folders_.WebKitCache();
  g_mkdir_with_parents(data.c_str(), 0700);
  g_mkdir_with_parents(cache.c_str(), 0700);
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  const std::string cookies = data + "/cookies.sqlite";
  // Tested before WebKit gets the path. The result is only remembered; the storage is set up
  // either way.
  loginStorable_ = Writable(cookies);
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  launcherLink_ = std::make_unique<LauncherLink>(*this);
  gameLink_ = std::make_unique<GameLink>(*this);
  trayLink_ = std::make_unique<TrayLink>(*this);
  // While the game window's constructor runs, the launcher, tray and hot keys are still empty
  // pointers. The windows may keep these peers when built, but may call one only when its target
  // exists.
  const ShellPeers peers{*launcherLink_, *gameLink_, *trayLink_, *this};
  game_ = std::make_unique<GameWindow>(peers);
  launcher_ = std::make_unique<LauncherWindow>(peers);
  tray_ = std::make_unique<Tray>(peers);
  hotKeys_ = std::make_unique<HotKeys>(peers);
  // Last, because VisibleWindow asks both windows and so needs them to exist.
  current = this;
  SetDialogOwner(VisibleWindow);
}

Program::~Program() {
  // Cut off first: a dialog raised while the windows go must not ask for a window that is already
  // destroyed.
  SetDialogOwner(nullptr);
  current = nullptr;
  hotKeys_.reset();  // the key grab is released before the windows go
  tray_.reset();
  launcher_.reset();
  game_.reset();
}

// The steps and their order are left to the core function, which gets the program itself to run
// them on.
void Program::HandOff(const std::string& address) { core::HandOffToGame<std::string>(*this, address); }

void Program::ShowGameOverWorkArea() {
  // Sized before it maps: the desktop shows it at full size from its first frame, with no resize after.
  game_->WorkAreaPlacement();
  game_->Show();
}

void Program::OpenInGame(const std::string& address) { game_->Navigate(address); }

void Program::HideLauncher() {
  launcher_->Hide();
  launcher_->RestPage();
}

void Program::GameStarted() {
  hasGame_ = true;
  // The grab needs both a game and the wish for hot keys, which may come in either order.
  // Whichever comes second grabs: here if GrabHotKeys was called before the game started, there if
  // it was called after.
  if (hotKeysWanted_ && !hotKeys_->Grabbed()) hotKeys_->Grab();
}

// hotKeysWanted_ stays set, so the next game grabs the keys again without a new request.
void Program::GameEnded() {
  hasGame_ = false;
  hotKeys_->Release();
}

void Program::Purge(std::function<void()> done) {
  // On the heap, since clearing goes on after this call has returned. The callback below takes it
  // over and frees it on success and failure alike.
  auto* callback = new std::function<void()>(std::move(done));
  // Cookies are masked out because the login is one of them; the time span 0 means data of any
  // age.
  webkit_website_data_manager_clear(
      webkit_web_context_get_website_data_manager(context_.get()),
      static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_ALL & ~WEBKIT_WEBSITE_DATA_COOKIES), 0, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) noexcept {
        std::unique_ptr<std::function<void()>> finished(static_cast<std::function<void()>*>(data));
        GError* raw = nullptr;
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &raw)) {
          // The player is told nothing, as by the Windows purge.
          const GErrorPtr error(raw);
          g_warning("Could not clear the browser's data: %s", error->message);
        }
        // Runs after a failed clearing too, so whoever waits for the end is not left waiting. An
        // empty function is skipped.
        if (*finished) RunGuarded(*finished);
      },
      callback);
}

// Brings up the game if it is in the tray, minimised by the boss key or visible, and otherwise the
// launcher. The token goes on to BringBack.
void Program::BringToFront(const std::string& activationToken) {
  GtkWindow* window = launcher_->Window();
  if (tray_->Shown() || game_->BossMinimised() || game_->Visible()) window = game_->Window();
  // Read before the window is shown, since showing it maps it and the earlier state would be lost.
  const bool wasMapped = gtk_widget_get_mapped(GTK_WIDGET(window));
  // The hidden states come before the visible one, as they need RestoreFromTray and not a mere
  // Show.
  if (tray_->Shown() || game_->BossMinimised())
    game_->RestoreFromTray();
  else if (game_->Visible())
    game_->Show();
  else
    launcher_->Show();
  BringBack(window, wasMapped, activationToken);
}

void Program::Quit() {
  if (quit_) quit_();
}

// Only notes the wish when no game runs; GameStarted then does the grab. Calling it twice does not
// grab twice.
void Program::GrabHotKeys() {
  hotKeysWanted_ = true;
  if (hasGame_ && !hotKeys_->Grabbed()) hotKeys_->Grab();
}

}  // namespace sljy::gtk
