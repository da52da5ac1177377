// The launcher's place on the desktop: the installed copy, the desktop and autostart entries, and the
// pages opened in the user's default browser.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gio/gdesktopappinfo.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/ProductNames.h"
#include "linux/Desktop.h"
#include "linux/LauncherWindow.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "linux/Program.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

bool Executable(const std::string& path) {
  struct stat s {};
  return ::stat(path.c_str(), &s) == 0 && (s.st_mode & S_IXUSR);
}

std::string EntryValue(const std::string& path, const char* key) {
  gtk::GKeyFilePtr file(g_key_file_new());
  if (!g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return "<unreadable>";
  gtk::GCharPtr value(g_key_file_get_string(file.get(), "Desktop Entry", key, nullptr));
  return value ? value.get() : "<missing>";
}

TEST(DesktopExec, QuotesAndEscapesWhatTheEntryFormatAsks) {
  struct Case {
    const char* path;
    const char* exec;
  };
  const Case cases[] = {
      {"/home/p/sljy", R"("/home/p/sljy")"},
      {"/home/a b/sljy", R"("/home/a b/sljy")"},
      // GLib looks a program up before it expands "%%": such a path is started through env.
      {R"(/x/"q"/$HOME/`id`/b\s/100%)", R"(env "/x/\"q\"/\$HOME/\`id\`/b\\s/100%%")"},
  };
  for (const Case& c : cases) EXPECT_EQ(gtk::DesktopExec(c.path), c.exec) << c.path;
}

TEST(Install, CopiesItselfAndWritesTheDesktopEntries) {
  const gtk::Folders folders = TestFolders();
  ASSERT_FALSE(folders.desktop.empty()) << "the test's home has a Desktop folder";
  gtk::InstallSelf(folders);

  const std::string copy = folders.data + "/sljy";
  EXPECT_EQ(copy, std::string(g_get_user_data_dir()) + "/brindle/SLJYGame/sljy");
  ASSERT_TRUE(Executable(copy));
  EXPECT_EQ(Read(copy), Read(gtk::RunningExecutable()));
  for (const std::string& entry :
       {folders.applications + "/" + gtk::kDesktopFileName, folders.desktop + "/" + gtk::kDesktopFileName}) {
    SCOPED_TRACE(entry);
    // The key file API reads the entry back as a desktop would, escapes and all.
    EXPECT_EQ(EntryValue(entry, "Name"), "ORVELIA霜林紀元");
    EXPECT_EQ(EntryValue(entry, "Exec"), "\"" + copy + "\"");
    EXPECT_EQ(EntryValue(entry, "Type"), "Application");
    EXPECT_EQ(EntryValue(entry, "StartupWMClass"), "sljy") << "the windows' WM_CLASS";
    int iconWidth = 0;
    int iconHeight = 0;
    EXPECT_TRUE(gdk_pixbuf_get_file_info(EntryValue(entry, "Icon").c_str(), &iconWidth, &iconHeight));
    EXPECT_EQ(iconWidth, 256) << "the icon menus and docks show large";
    EXPECT_EQ(iconHeight, 256);
  }
  EXPECT_TRUE(Executable(folders.desktop + "/" + gtk::kDesktopFileName))
      << "desktops run only executable ones";

  // Every start installs again: a damaged copy is replaced.
  ASSERT_TRUE(g_file_set_contents(copy.c_str(), "broken", -1, nullptr));
  gtk::InstallSelf(folders);
  EXPECT_EQ(Read(copy), Read(gtk::RunningExecutable()));
}

TEST(Install, AFailedStepDoesNotStopTheOthers) {
  gtk::Folders folders = TestFolders();
  folders.desktop = folders.data + "/no-such-parent/file-not-folder";
  ASSERT_TRUE(g_mkdir_with_parents((folders.data + "/no-such-parent").c_str(), 0700) == 0);
  ASSERT_TRUE(
      g_file_set_contents((folders.data + "/no-such-parent/file-not-folder").c_str(), "", 0, nullptr));
  gtk::InstallSelf(folders);
  EXPECT_TRUE(Exists(folders.applications + "/" + gtk::kDesktopFileName));
}

TEST(Autostart, TheEntryStartsTheInstalledCopy) {
  const gtk::Folders folders = TestFolders();
  const std::string entry = folders.autostart + "/" + gtk::kDesktopFileName;
  // Not installed (the copy could not be made): the running file is all there is.
  ASSERT_TRUE(gtk::WriteAutostartEntry(folders));
  EXPECT_EQ(EntryValue(entry, "Exec"), gtk::DesktopExec(gtk::RunningExecutable()));
  gtk::InstallSelf(folders);
  ASSERT_TRUE(gtk::WriteAutostartEntry(folders));
  ASSERT_TRUE(gtk::WriteAutostartEntry(folders)) << "twice writes the same again";
  EXPECT_EQ(EntryValue(entry, "Exec"), gtk::DesktopExec(folders.data + "/sljy"));
  EXPECT_EQ(EntryValue(entry, "Name"), "ORVELIA霜林紀元");

  // A folder that cannot be made is a failure the player is told about.
  gtk::Folders blocked = folders;
  blocked.autostart = entry + "/inside-a-file";
  EXPECT_FALSE(gtk::WriteAutostartEntry(blocked));
}

// The package's program: the package installed it with its menu entry and icons. It copies nothing
// into the home folder, writes no entry of its own, and start with the desktop starts the package's
// command, also where a copy of the player's was installed in the home folder before.
TEST(Install, ThePackagesProgramInstallsNothingAndAutostartsThePackagedCommand) {
  const gtk::Folders folders = TestFolders();
  const std::string entry = folders.autostart + "/" + gtk::kDesktopFileName;
  gtk::InstallSelf(folders, core::names::kPackagedProgram);
  for (const std::string& path : {folders.data, folders.applications + "/" + gtk::kDesktopFileName,
                                  folders.desktop + "/" + gtk::kDesktopFileName})
    EXPECT_FALSE(Exists(path)) << path;
  for (const bool homeCopy : {false, true}) {
    SCOPED_TRACE(homeCopy ? "with a copy in the home folder" : "packaged only");
    if (homeCopy) gtk::InstallSelf(folders);
    ASSERT_TRUE(gtk::WriteAutostartEntry(folders, core::names::kPackagedProgram));
    EXPECT_EQ(EntryValue(entry, "Exec"), "\"/usr/bin/sljy\"");
    EXPECT_EQ(EntryValue(entry, "Icon"), "brindle-sljy") << "the package's icon in the hicolor theme";
    EXPECT_EQ(EntryValue(entry, "StartupWMClass"), "sljy");
  }
  EXPECT_FALSE(gtk::FromPackage(gtk::RunningExecutable()));
  EXPECT_FALSE(gtk::FromPackage(folders.data + "/sljy"));
}

// An install path with "%" in it: the entries stay valid and GLib (menus, desktops, GNOME's autostart)
// accepts them and starts the right file.
TEST(Install, APercentInThePathKeepsTheEntriesUsable) {
  gtk::Folders folders = TestFolders();
  folders.data = std::string(g_get_home_dir()) + "/100%games/brindle/SLJYGame";
  gtk::InstallSelf(folders);
  ASSERT_TRUE(gtk::WriteAutostartEntry(folders));
  for (const std::string& entry :
       {folders.applications + "/" + gtk::kDesktopFileName, folders.desktop + "/" + gtk::kDesktopFileName,
        folders.autostart + "/" + gtk::kDesktopFileName}) {
    SCOPED_TRACE(entry);
    gtk::GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(entry.c_str()));
    ASSERT_TRUE(info) << "GLib refuses the entry";
    // What it would run: the command line with its field codes expanded.
    gchar** argv = nullptr;
    ASSERT_TRUE(
        g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info.get())), nullptr, &argv, nullptr));
    std::vector<std::string> args(argv, argv + g_strv_length(argv));
    g_strfreev(argv);
    ASSERT_FALSE(args.empty());
    std::string program = args.back();  // "%%" is the format's "%"
    for (std::size_t at = program.find("%%"); at != std::string::npos; at = program.find("%%", at + 1))
      program.erase(at, 1);
    EXPECT_EQ(program, folders.data + "/sljy");
  }
}

// The four portal buttons go to the user's default browser: a recorder registered as the http handler.
TEST(DefaultBrowser, ThePortalButtonsOpenTheirPages) {
  const std::string record = RecordDefaultBrowser();
  gtk::Program program(TestFolders());
  const char* buttons[] = {"GameSiteButton", "PaymentButton", "CommunityButton", "ServiceButton"};
  for (const char* button : buttons) program.Launcher().Button(button)->Click();
  const auto& p = gtk::Portal();
  const std::string expected = p.gameSite + "\n" + p.payment + "\n" + p.community + "\n" + p.service + "\n";
  EXPECT_TRUE(WaitFor([&] { return Read(record).size() >= expected.size(); }, 10s));
  EXPECT_EQ(Read(record), expected)
      << "CommunityButton opens the community page, GameSiteButton the game's site";
}

}  // namespace

namespace {

// A cookie store that cannot be written (here its file is a folder, as a full or read-only disk would
// refuse it): the program knows, and tells the player at start instead of logging them out silently.
TEST(Login, AStoreThatCannotBeWrittenIsNoticed) {
  const gtk::Folders folders = TestFolders();
  {
    gtk::Program program(folders);
    EXPECT_TRUE(program.LoginStorable());
  }
  const std::string cookies = folders.WebKitData() + "/cookies.sqlite";
  ASSERT_EQ(g_remove(cookies.c_str()), 0);
  ASSERT_EQ(g_mkdir_with_parents(cookies.c_str(), 0700), 0);
  gtk::Program program(folders);
  EXPECT_FALSE(program.LoginStorable());
}

}  // namespace

}  // namespace sljy::gtk
