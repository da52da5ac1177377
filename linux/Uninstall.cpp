#include "linux/Uninstall.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "core/ProductNames.h"
#include "core/Removal.h"
#include "core/Texts.h"
#include "linux/Desktop.h"
#include "linux/Dialogs.h"
#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

using DirPtr = std::unique_ptr<DIR, Releaser<closedir>>;

// Lines of one list in the closing message; the rest are counted.
constexpr std::size_t kMessageLines = 12;

// O_NONBLOCK: a FIFO found where a folder should be must not hold the removal up.
constexpr int kOwnFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
// The bases and the shared folders: the user's choice, links followed.
constexpr int kUsersFolder = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;

std::string Basename(const std::string& path) {
  GCharPtr name(g_path_get_basename(path.c_str()));
  return name.get();
}

std::string Dirname(const std::string& path) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  return folder.get();
}

// A name that can stand for one entry of a folder.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name != "/" && name.find('/') == std::string::npos;
}

class Remover {
 public:
  UninstallReport report;

  // A file the program wrote into a folder that is the user's (the entries).
  void RemoveEntry(const std::string& folder, const std::string& name) {
    if (folder.empty()) return;
    const UniqueFd dir(::open(folder.c_str(), kUsersFolder));
    if (!dir) {
      if (errno != ENOENT && errno != ENOTDIR) report.left.push_back(folder + "/" + name);
      return;
    }
    RemoveNonFolder(dir.get(), name, folder + "/" + name, true);
  }

  // The path's own folder (two levels below its base: brindle/SLJYGame), opened level by level. A link
  // in place of either level is removed as a link. Empty where there is no such folder.
  struct OwnFolder {
    UniqueFd base;
    UniqueFd brand;
    UniqueFd game;
    std::string brandName;
    std::string gameName;
    std::string brandPath;
  };
  OwnFolder Open(const std::string& path) {
    OwnFolder own;
    own.brandPath = Dirname(path);
    own.brandName = Basename(own.brandPath);
    own.gameName = Basename(path);
    if (!PlainName(own.brandName) || !PlainName(own.gameName)) return own;
    own.base.reset(::open(Dirname(own.brandPath).c_str(), kUsersFolder));
    if (!own.base) {
      if (errno != ENOENT && errno != ENOTDIR) report.left.push_back(path);
      return own;
    }
    own.brand = OpenOwnFolder(own.base.get(), own.brandName, own.brandPath);
    if (own.brand) own.game = OpenOwnFolder(own.brand.get(), own.gameName, path);
    return own;
  }

  // The brand folder goes only when it is empty: other programs of the brand may keep theirs there.
  void RemoveBrandIfEmpty(const OwnFolder& own) {
    if (!own.base || !own.brand) return;
    if (::unlinkat(own.base.get(), own.brandName.c_str(), AT_REMOVEDIR) == 0)
      report.removed.push_back(own.brandPath);
  }

  // Removes `name` in `dir`, whatever it is, never through a link. `listed`: said in the report when
  // it goes (what goes inside a listed folder is not listed again). False when something stays.
  bool Remove(int dir, const std::string& name, const std::string& path, bool listed) {
    const UniqueFd folder(::openat(dir, name.c_str(), kOwnFolder));
    if (!folder) {
      if (errno == ENOENT) return true;
      if (errno == ELOOP || errno == ENOTDIR) return RemoveNonFolder(dir, name, path, listed);
      report.left.push_back(path);
      return false;
    }
    std::vector<std::string> children;
    if (!List(folder.get(), children)) {
      report.left.push_back(path);
      return false;
    }
    bool all = true;
    for (const std::string& child : children)
      all = Remove(folder.get(), child, path + "/" + child, false) && all;
    if (!all) return false;  // what stays inside is reported, and keeps this folder
    return Finish(::unlinkat(dir, name.c_str(), AT_REMOVEDIR), path, listed);
  }

 private:
  // Opened as a folder of the program's own, or removed as the link that stands in its place.
  UniqueFd OpenOwnFolder(int dir, const std::string& name, const std::string& path) {
    UniqueFd folder(::openat(dir, name.c_str(), kOwnFolder));
    if (!folder && (errno == ELOOP || errno == ENOTDIR)) {
      struct stat s {};
      if (::fstatat(dir, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(s.st_mode))
        RemoveNonFolder(dir, name, path, true);
      // Anything else in that place is not the program's.
    } else if (!folder && errno != ENOENT) {
      report.left.push_back(path);
    }
    return folder;
  }

  // A file or a link, removed as itself; a folder found here (one swapped in meanwhile) is left.
  bool RemoveNonFolder(int dir, const std::string& name, const std::string& path, bool listed) {
    struct stat s {};
    if (::fstatat(dir, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return true;
      report.left.push_back(path);
      return false;
    }
    if (S_ISLNK(s.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(dir, name.c_str(), target, sizeof target);
      if (::unlinkat(dir, name.c_str(), 0) != 0) return Finish(-1, path, listed);
      // Said whether listed or not: whatever lay behind it is still there.
      report.links.push_back({path, length > 0 ? std::string(target, static_cast<std::size_t>(length)) : ""});
      return true;
    }
    return Finish(::unlinkat(dir, name.c_str(), 0), path, listed);
  }

  bool Finish(int result, const std::string& path, bool listed) {
    if (result == 0 || errno == ENOENT) {
      if (result == 0 && listed) report.removed.push_back(path);
      return true;
    }
    report.left.push_back(path);
    return false;
  }

  // The folder's entries, read through a descriptor of its own (the caller's stays for the removal).
  static bool List(int folder, std::vector<std::string>& names) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    const DirPtr listing(::fdopendir(copy));
    if (!listing) {
      ::close(copy);
      return false;
    }
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(listing.get());
      if (!entry) return errno == 0;
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
  }
};

// A path as the player can read it: valid UTF-8, no control characters that would break the lines.
std::string Shown(const std::string& path) {
  GCharPtr display(g_filename_display_name(path.c_str()));
  std::string text = display.get();
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

std::string ShownLink(const RemovedLink& link) {
  return Shown(link.path) + (link.target.empty() ? "" : " → " + Shown(link.target));
}

template <typename Item, typename Show>
void AppendList(std::string& text, const char* heading, const std::vector<Item>& items, Show show) {
  if (items.empty()) return;
  if (!text.empty()) text += "\n\n";
  text += heading;
  for (std::size_t i = 0; i < items.size() && i < kMessageLines; ++i) text += "\n" + show(items[i]);
  if (items.size() > kMessageLines) text += "\n… (+" + std::to_string(items.size() - kMessageLines) + ")";
}

bool LauncherOnBus(GDBusConnection* bus) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", core::names::kApplicationId), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
      nullptr, nullptr));
  gboolean owned = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &owned);
  return owned == TRUE;
}

// The process that holds the launcher's name on the bus; 0 when none does or the bus does not say.
pid_t LauncherProcess(GDBusConnection* bus) {
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", core::names::kApplicationId), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr));
  guint32 pid = 0;
  if (reply) g_variant_get(reply.get(), "(u)", &pid);
  return pid <= static_cast<guint32>(INT_MAX) ? static_cast<pid_t>(pid) : 0;
}

// The launcher takes SIGTERM as the player's quit. It exports nothing on the bus that would end it: a
// signal reaches only processes of the same user, where a bus call would come from anything that can
// talk to the session bus. The process is held by a pidfd and the bus asked again, so that a number
// the system gave to another process meanwhile is never signalled.
void AskLauncherToEnd(GDBusConnection* bus) {
  const pid_t pid = LauncherProcess(bus);
  if (pid <= 0) return;
#ifdef SYS_pidfd_open
  const UniqueFd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (process) {
    if (LauncherProcess(bus) == pid) ::syscall(SYS_pidfd_send_signal, process.get(), SIGTERM, nullptr, 0);
    return;
  }
  if (errno != ENOSYS) return;
#endif
  ::kill(pid, SIGTERM);  // a kernel without pidfds (before 5.3)
}

// True when no launcher runs any more.
bool EndRunningLauncher() {
  GError* raw = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  if (!bus) {
    // No session bus: no launcher of this session to meet either.
    const GErrorPtr error(raw);
    g_debug("No session bus for the removal: %s", error->message);
    return true;
  }
  if (!LauncherOnBus(bus.get())) return true;
  AskLauncherToEnd(bus.get());
  for (int i = 0; i < core::kLauncherEndWait.count() * 10; ++i) {
    if (!LauncherOnBus(bus.get())) return true;
    g_usleep(100 * 1000);
  }
  return false;
}

// The cache holds nothing of the player's: it goes, unless it is the data folder itself
// (XDG_CACHE_HOME set to XDG_DATA_HOME), from which only what the caller chose may go.
void RemoveCache(Remover& remover, const Folders& folders, const Remover::OwnFolder& data) {
  struct stat dataFolder {};
  const bool haveData = data.game && ::fstat(data.game.get(), &dataFolder) == 0;
  const Remover::OwnFolder cache = remover.Open(folders.cache);
  if (cache.game) {
    struct stat cacheFolder {};
    const bool isData = haveData && ::fstat(cache.game.get(), &cacheFolder) == 0 &&
                        cacheFolder.st_dev == dataFolder.st_dev && cacheFolder.st_ino == dataFolder.st_ino;
    if (!isData) remover.Remove(cache.brand.get(), cache.gameName, folders.cache, true);
  }
  remover.RemoveBrandIfEmpty(cache);
}

}  // namespace

UninstallReport Uninstall(const Folders& folders, bool (*removeData)()) {
  Remover remover;
  UninstallReport& report = remover.report;
  remover.RemoveEntry(folders.applications, kDesktopFileName);
  remover.RemoveEntry(folders.desktop, kDesktopFileName);
  remover.RemoveEntry(folders.autostart, kDesktopFileName);

  const Remover::OwnFolder data = remover.Open(folders.data);
  if (data.game) {
    const std::string stem = core::names::kExecutableStem;
    for (const std::string& name : {stem, stem + ".png", std::string("icons")})
      remover.Remove(data.game.get(), name, folders.data + "/" + name, true);
  }
  // Whatever the answer below.
  RemoveCache(remover, folders, data);

  if (data.game) {
    if (::unlinkat(data.brand.get(), data.gameName.c_str(), AT_REMOVEDIR) == 0) {
      report.removed.push_back(folders.data);
    } else if (errno == ENOTEMPTY || errno == EEXIST) {
      const bool dropData =
          removeData ? removeData() : Confirmed(core::texts::kConfirmDropBrowserData.utf8, false);
      if (dropData)
        remover.Remove(data.brand.get(), data.gameName, folders.data, true);
      else
        report.browserDataKept = true;
    } else if (errno != ENOENT) {
      report.left.push_back(folders.data);
    }
  }
  remover.RemoveBrandIfEmpty(data);
  return report;
}

std::string UninstallMessage(const UninstallReport& report) {
  if (report.NothingInstalled()) return core::texts::kNothingInstalled.utf8;
  std::string text = report.left.empty() ? core::texts::kUninstalled.utf8 : "";
  AppendList(text, core::texts::kRemovedItems.utf8, report.removed, Shown);
  AppendList(text, core::texts::kLinksRemoved.utf8, report.links, ShownLink);
  AppendList(text, core::texts::kNotRemoved.utf8, report.left, Shown);
  if (report.browserDataKept)
    text += std::string(text.empty() ? "" : "\n\n") + core::texts::kBrowserDataKept.utf8;
  return text;
}

UninstallReport RemovePlayerData(const Folders& folders) {
  Remover remover;
  remover.RemoveEntry(folders.autostart, kDesktopFileName);
  const Remover::OwnFolder data = remover.Open(folders.data);
  if (data.game) {
    for (const std::string& name : {Basename(folders.WebKitData()), std::string("icons")})
      remover.Remove(data.game.get(), name, folders.data + "/" + name, true);
  }
  // Where the cache folder is the data folder, a copy of the player's own may live there: only what is
  // the player's went from it above.
  RemoveCache(remover, folders, data);
  // The data folder when nothing else is left in it.
  if (data.game && ::unlinkat(data.brand.get(), data.gameName.c_str(), AT_REMOVEDIR) == 0)
    remover.report.removed.push_back(folders.data);
  remover.RemoveBrandIfEmpty(data);
  return remover.report;
}

std::string PlayerDataMessage(const UninstallReport& report) {
  std::string text = report.left.empty() ? core::texts::kPlayerDataRemoved.utf8 : "";
  AppendList(text, core::texts::kRemovedItems.utf8, report.removed, Shown);
  AppendList(text, core::texts::kLinksRemoved.utf8, report.links, ShownLink);
  AppendList(text, core::texts::kNotRemoved.utf8, report.left, Shown);
  return text + (text.empty() ? "" : "\n\n") + core::texts::kInstalledByPackage.utf8;
}

namespace {

// What of the player's data is there to remove.
bool HasPlayerData(const Folders& folders) {
  struct stat s {};
  for (const std::string& path : {folders.autostart + "/" + kDesktopFileName, folders.WebKitData(),
                                  folders.data + "/icons", folders.cache})
    if (::lstat(path.c_str(), &s) == 0) return true;
  return false;
}

// The package manager removes the program; the player may remove their data here.
int RunPackagedUninstall(const Folders& folders, bool display) {
  const std::string removes = core::texts::kInstalledByPackage.utf8;
  if (!display) {
    // Nobody to ask: the data stays.
    std::printf(
        "sljy: installed by the package manager; remove it with the package manager "
        "(apt remove %s)\n",
        core::names::kExecutableStem);
    if (HasPlayerData(folders))
      std::printf(
          "sljy: your game data (the login) in %s and %s stays; run sljy --uninstall on your "
          "desktop to remove it\n",
          Shown(folders.data).c_str(), Shown(folders.cache).c_str());
    return 0;
  }
  if (!HasPlayerData(folders)) {
    ShowMessage(removes + "\n\n" + core::texts::kNoPlayerData.utf8);
    return 0;
  }
  // Cancel is the default: the answer logs the player out.
  if (!Confirmed((removes + "\n\n" + core::texts::kConfirmDropPlayerData.utf8).c_str(), false)) return 0;
  // A running launcher holds the data open and would write it again.
  if (!EndRunningLauncher()) {
    ShowMessage(core::texts::kStillRunning.utf8);
    return 1;
  }
  const UninstallReport report = RemovePlayerData(folders);
  ShowMessage(PlayerDataMessage(report));
  return report.left.empty() ? 0 : 1;
}

}  // namespace

int RunUninstall(const Folders& folders, bool display, const std::string& self) {
  if (FromPackage(self)) return RunPackagedUninstall(folders, display);
  if (display && !Confirmed(core::texts::kConfirmUninstall.utf8)) return 0;
  if (!EndRunningLauncher()) {
    if (display)
      ShowMessage(core::texts::kStillRunning.utf8);
    else
      std::fputs("sljy: the launcher is still running; close it first\n", stderr);
    return 1;
  }
  // Nobody to ask without a display: the login stays.
  const UninstallReport report = display ? Uninstall(folders) : Uninstall(folders, [] { return false; });
  if (display) {
    ShowMessage(UninstallMessage(report));
  } else if (report.NothingInstalled()) {
    std::puts("sljy: nothing was installed");
  } else {
    if (!report.removed.empty()) std::puts("sljy: removed:");
    for (const std::string& path : report.removed) std::printf("  %s\n", Shown(path).c_str());
    if (!report.links.empty()) std::puts("sljy: removed as links (what they point at is untouched):");
    for (const RemovedLink& link : report.links) std::printf("  %s\n", ShownLink(link).c_str());
    if (!report.left.empty()) std::puts("sljy: not removed:");
    for (const std::string& path : report.left) std::printf("  %s\n", Shown(path).c_str());
    if (report.browserDataKept) std::puts("sljy: the browser data (with the login) was kept");
  }
  return report.left.empty() ? 0 : 1;
}

}  // namespace sljy::gtk
