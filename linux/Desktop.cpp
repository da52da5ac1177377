#include "linux/Desktop.h"

#include <gio/gio.h>

#include "linux/Art.h"
#include "linux/Owners.h"

namespace sljy::gtk {

namespace {

// Writes through a temporary file in the same folder, so a half-written file is never what stands.
bool WriteFileAtomically(const std::string& path, const char* data, gsize size, int mode) {
  GCharPtr folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0755) != 0) return false;
  GError* raw = nullptr;
  if (!g_file_set_contents_full(path.c_str(), data, static_cast<gssize>(size), G_FILE_SET_CONTENTS_CONSISTENT,
                                mode, &raw)) {
    const GErrorPtr error(raw);
    g_warning("Could not write a file: %s", error->message);
    return false;
  }
  return true;
}

std::string IconPath(const Folders& folders) {
  return folders.data + "/" + core::names::kExecutableStem + ".png";
}

std::string DesktopEntry(const std::string& program, const std::string& icon) {
  GKeyFilePtr entry(g_key_file_new());
  constexpr char group[] = "Desktop Entry";
  g_key_file_set_string(entry.get(), group, "Type", "Application");
  g_key_file_set_string(entry.get(), group, "Version", "1.0");
  g_key_file_set_string(entry.get(), group, "Name", kDesktopEntryName);
  g_key_file_set_string(entry.get(), group, "Exec", DesktopExec(program).c_str());
  // The windows' WM_CLASS, so that docks and task lists put them under this entry.
  g_key_file_set_string(entry.get(), group, "StartupWMClass", kWindowClass);
  g_key_file_set_string(entry.get(), group, "TryExec", program.c_str());
  g_key_file_set_string(entry.get(), group, "Icon", icon.c_str());
  g_key_file_set_boolean(entry.get(), group, "Terminal", FALSE);
  g_key_file_set_string(entry.get(), group, "Categories", "Game;");
  gsize length = 0;
  GCharPtr text(g_key_file_to_data(entry.get(), &length, nullptr));
  return std::string(text.get(), length);
}

bool CopyFile(const std::string& from, const std::string& to) {
  gchar* data = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  if (!g_file_get_contents(from.c_str(), &data, &size, &raw)) {
    const GErrorPtr error(raw);
    g_warning("Could not read the program to install it: %s", error->message);
    return false;
  }
  const GCharPtr owned(data);
  return WriteFileAtomically(to, data, size, 0755);
}

}  // namespace

std::string InstalledCopy(const Folders& folders) {
  return folders.data + "/" + core::names::kExecutableStem;
}

std::string RunningExecutable() {
  GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  return path ? path.get() : "";
}

std::string DesktopExec(const std::string& path) {
  // Inside double quotes, " ` $ and \ take a backslash; % is doubled as a field code would be read.
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += "\"";
  // GLib looks the program up before expanding field codes: a path with "%%" in it is not found and
  // the whole entry refused. Started through env, the program's own path is an argument, expanded to
  // the real path as the format says.
  if (path.find('%') != std::string::npos) return "env " + quoted;
  return quoted;
}

bool FromPackage(const std::string& program) { return program == core::names::kPackagedProgram; }

void InstallSelf(const Folders& folders, const std::string& self) {
  // A copy in the home folder would go stale at the package's next update, and its menu entry would
  // hide the package's.
  if (FromPackage(self)) return;
  const std::string copy = InstalledCopy(folders);
  if (!self.empty() && self != copy) CopyFile(self, copy);
  if (!g_file_test(copy.c_str(), G_FILE_TEST_IS_EXECUTABLE)) return;  // no copy, no entry pointing at nothing
  try {
    const GBytesPtr icon = PictureFile("AppIcon256");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(icon.get(), &size));
    WriteFileAtomically(IconPath(folders), data, size, 0644);
  } catch (...) {
    // The entries still work without their icon.
  }
  const std::string entry = DesktopEntry(copy, IconPath(folders));
  WriteFileAtomically(folders.applications + "/" + kDesktopFileName, entry.data(), entry.size(), 0644);
  if (folders.desktop.empty()) return;
  // Desktops run a launcher on the desktop folder only when it is executable and, on GNOME, trusted.
  const std::string onDesktop = folders.desktop + "/" + kDesktopFileName;
  if (!WriteFileAtomically(onDesktop, entry.data(), entry.size(), 0755)) return;
  GObjectPtr<GFile> file(g_file_new_for_path(onDesktop.c_str()));
  GError* raw = nullptr;
  if (!g_file_set_attribute_string(file.get(), "metadata::trusted", "true", G_FILE_QUERY_INFO_NONE, nullptr,
                                   &raw)) {
    // No metadata store (no GVfs): the executable bit is what is left.
    const GErrorPtr error(raw);
    g_debug("The desktop's entry is not marked trusted: %s", error->message);
  }
}

bool WriteAutostartEntry(const Folders& folders, const std::string& self) {
  // The installed copy, which every start refreshes and the other entries start; the running file may
  // be a download that goes away. The package's command is where the package manager keeps it.
  const std::string copy = InstalledCopy(folders);
  const bool packaged = FromPackage(self);
  const std::string program = packaged                                               ? self
                              : g_file_test(copy.c_str(), G_FILE_TEST_IS_EXECUTABLE) ? copy
                                                                                     : self;
  if (program.empty()) return false;
  std::string entry = DesktopEntry(program, packaged ? core::names::kPackagedIcon : IconPath(folders));
  entry += "X-GNOME-Autostart-enabled=true\n";
  return WriteFileAtomically(folders.autostart + "/" + kDesktopFileName, entry.data(), entry.size(), 0644);
}

}  // namespace sljy::gtk
