// The removal on the real file system: what goes, what the player is asked, links in place of the
// program's folders (removed as links, never entered), what could not be removed, and the report.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/ProductNames.h"
#include "core/Texts.h"
#include "linux/Desktop.h"
#include "linux/Owners.h"
#include "linux/Uninstall.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

bool Exists(const std::string& path) {
  struct stat s {};
  return ::lstat(path.c_str(), &s) == 0;
}

std::string Parent(const std::string& path) {
  gtk::GCharPtr parent(g_path_get_dirname(path.c_str()));
  return parent.get();
}

void Write(const std::string& path, const std::string& text) {
  ASSERT_EQ(g_mkdir_with_parents(Parent(path).c_str(), 0700), 0) << path;
  ASSERT_TRUE(g_file_set_contents(path.c_str(), text.c_str(), -1, nullptr)) << path;
}

void RemoveAll(const std::string& path) {
  const std::string command = "rm -rf '" + path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Every file, folder and link below `root` (links not followed) with the file's text or the link's
// target: what must be the same after the removal.
std::map<std::string, std::string> Tree(const std::string& root, const std::string& below = "") {
  std::map<std::string, std::string> tree;
  const std::string path = below.empty() ? root : root + "/" + below;
  if (g_file_test(path.c_str(), G_FILE_TEST_IS_SYMLINK)) {
    gtk::GCharPtr target(g_file_read_link(path.c_str(), nullptr));
    tree[below] = std::string("link:") + (target ? target.get() : "");
  } else if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
    tree[below] = "folder";
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    while (const char* name = dir ? g_dir_read_name(dir) : nullptr)
      tree.merge(Tree(root, below.empty() ? name : below + "/" + name));
    if (dir) g_dir_close(dir);
  } else {
    gchar* text = nullptr;
    g_file_get_contents(path.c_str(), &text, nullptr, nullptr);
    const gtk::GCharPtr owned(text);
    tree[below] = text ? text : "<unreadable>";
  }
  return tree;
}

// What an installed launcher leaves: entries, the copy and its icons, WebKit's data (the login) and
// its cache.
void Install(const gtk::Folders& folders) {
  Write(folders.applications + "/" + gtk::kDesktopFileName, "[Desktop Entry]\n");
  Write(folders.desktop + "/" + gtk::kDesktopFileName, "[Desktop Entry]\n");
  Write(folders.autostart + "/" + gtk::kDesktopFileName, "[Desktop Entry]\n");
  Write(folders.data + "/sljy", "copy");
  Write(folders.data + "/sljy.png", "icon");
  Write(folders.data + "/icons/sljy-tray.png", "tray icon");
  Write(folders.WebKitData() + "/cookies.sqlite", "login");
  Write(folders.WebKitCache() + "/cache.db", "cached");
}

bool Has(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

int asked = 0;
bool AnswerYes() {
  ++asked;
  return true;
}
bool AnswerNo() {
  ++asked;
  return false;
}

TEST(Uninstall, RemovesEverythingAndAsksBeforeTheLogin) {
  const gtk::Folders folders = TestFolders();
  const std::string cookies = folders.WebKitData() + "/cookies.sqlite";
  for (const bool dropData : {false, true}) {
    SCOPED_TRACE(dropData ? "data dropped" : "data kept");
    gtk::InstallSelf(folders);
    ASSERT_TRUE(gtk::WriteAutostartEntry(folders));
    Write(cookies, "login");
    Write(folders.WebKitCache() + "/cache.db", "cached");

    asked = 0;
    const gtk::UninstallReport report = gtk::Uninstall(folders, dropData ? AnswerYes : AnswerNo);
    EXPECT_EQ(asked, 1);
    for (const std::string& gone :
         {folders.applications + "/" + gtk::kDesktopFileName, folders.desktop + "/" + gtk::kDesktopFileName,
          folders.autostart + "/" + gtk::kDesktopFileName, folders.data + "/sljy", folders.data + "/sljy.png",
          folders.cache}) {
      EXPECT_FALSE(Exists(gone)) << gone;
      EXPECT_TRUE(Has(report.removed, gone)) << gone << " is reported";
    }
    EXPECT_EQ(Exists(cookies), !dropData);
    EXPECT_EQ(report.browserDataKept, !dropData);
    EXPECT_EQ(Has(report.removed, folders.data), dropData);
    EXPECT_FALSE(Exists(Parent(folders.cache))) << "no empty folder is left";
    EXPECT_EQ(Exists(Parent(folders.data)), !dropData);
    EXPECT_TRUE(report.links.empty());
    EXPECT_TRUE(report.left.empty());
  }
  asked = 0;
  const gtk::UninstallReport again = gtk::Uninstall(folders, AnswerNo);
  EXPECT_EQ(asked, 0) << "no data, no question";
  EXPECT_TRUE(again.NothingInstalled());
}

// A link in place of any of the program's folders, or of its copy: the player moved it elsewhere (or
// put something of their own there). The link goes as a link; nothing behind it is touched, and the
// report names the link and where it pointed, so "the browser data was removed" is never said of
// data that stayed behind a link.
TEST(Uninstall, ALinkInPlaceOfTheProgramsFoldersGoesAsALinkAndNothingBehindItIsTouched) {
  const gtk::Folders folders = TestFolders();
  const std::string elsewhere = std::string(g_get_home_dir()) + "/other-disk/moved";
  struct Case {
    std::string path;  // replaced by a link to what stood there, moved elsewhere
    bool asked;        // the data folder is there to ask about
  };
  const Case cases[] = {
      {Parent(folders.data), false}, {folders.data, false},          {folders.data + "/icons", true},
      {folders.WebKitData(), true},  {folders.data + "/sljy", true}, {Parent(folders.cache), true},
      {folders.cache, true},         {folders.WebKitCache(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RemoveAll(Parent(folders.data));
    RemoveAll(Parent(folders.cache));
    RemoveAll(Parent(elsewhere));
    Install(folders);
    ASSERT_EQ(g_mkdir_with_parents(Parent(elsewhere).c_str(), 0700), 0);
    ASSERT_EQ(::rename(c.path.c_str(), elsewhere.c_str()), 0);
    if (g_file_test(elsewhere.c_str(), G_FILE_TEST_IS_DIR)) Write(elsewhere + "/keep.txt", "the player's");
    ASSERT_EQ(::symlink(elsewhere.c_str(), c.path.c_str()), 0);
    const auto before = Tree(elsewhere);

    asked = 0;
    const gtk::UninstallReport report = gtk::Uninstall(folders, AnswerYes);
    EXPECT_EQ(Tree(elsewhere), before) << "nothing behind the link is touched";
    EXPECT_FALSE(Exists(c.path)) << "the link goes";
    ASSERT_EQ(report.links.size(), 1u);
    EXPECT_EQ(report.links[0].path, c.path);
    EXPECT_EQ(report.links[0].target, elsewhere);
    EXPECT_FALSE(Has(report.removed, c.path));
    EXPECT_TRUE(report.left.empty());
    EXPECT_EQ(asked, c.asked ? 1 : 0);
    // Everything else of the program's goes.
    EXPECT_FALSE(Exists(Parent(folders.data)));
    EXPECT_FALSE(Exists(Parent(folders.cache)));
    EXPECT_FALSE(Exists(folders.applications + "/" + gtk::kDesktopFileName));
    const std::string message = gtk::UninstallMessage(report);
    EXPECT_NE(message.find(core::texts::kLinksRemoved.utf8), std::string::npos) << message;
    EXPECT_NE(message.find(c.path + " → " + elsewhere), std::string::npos) << message;
  }
}

// The XDG base folders are the user's choice: ~/.local/share on another disk, linked back, is common.
// They are followed, and the program's folders below them removed as usual; the base's link stays.
TEST(Uninstall, ABaseFolderThatIsALinkIsFollowed) {
  const std::string home = g_get_home_dir();
  const std::string realData = home + "/second-disk/share";
  const std::string linkedData = home + "/linked-share";
  ASSERT_EQ(g_mkdir_with_parents(realData.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(realData.c_str(), linkedData.c_str()), 0);
  gtk::Folders folders = TestFolders();
  folders.data = linkedData + "/brindle/SLJYGame";
  folders.applications = linkedData + "/applications";
  Install(folders);

  const gtk::UninstallReport report = gtk::Uninstall(folders, AnswerYes);
  EXPECT_TRUE(report.links.empty());
  EXPECT_TRUE(report.left.empty());
  EXPECT_TRUE(Has(report.removed, folders.data));
  EXPECT_FALSE(Exists(realData + "/brindle")) << "the program's folders behind the base went";
  EXPECT_FALSE(Exists(realData + "/applications/" + gtk::kDesktopFileName));
  EXPECT_TRUE(g_file_test(linkedData.c_str(), G_FILE_TEST_IS_SYMLINK)) << "the base stays";
}

// Makes the entries of `folder` unremovable for this process (for root too: the immutable flag, which
// ext4, XFS and btrfs keep); false where the file system cannot.
bool Pin(const std::string& folder, bool pinned) {
  if (::geteuid() != 0) return ::chmod(folder.c_str(), pinned ? 0500 : 0700) == 0;
  const gtk::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int flags = 0;
  if (!fd || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0) return false;
  flags = pinned ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0;
}

TEST(Uninstall, WhatCouldNotBeRemovedIsReportedAndNotCalledRemoved) {
  const gtk::Folders folders = TestFolders();
  Install(folders);
  const std::string locked = folders.WebKitData() + "/locked";
  Write(locked + "/store.sqlite", "login");
  if (!Pin(locked, true)) GTEST_SKIP() << "this file system cannot keep a file from its owner";

  const gtk::UninstallReport report = gtk::Uninstall(folders, AnswerYes);
  Pin(locked, false);
  EXPECT_EQ(report.left, std::vector<std::string>{locked + "/store.sqlite"});
  EXPECT_TRUE(Exists(locked + "/store.sqlite"));
  EXPECT_FALSE(Has(report.removed, folders.data)) << "the data folder stays, with what is in it";
  EXPECT_TRUE(Has(report.removed, folders.data + "/sljy")) << "the rest went";
  EXPECT_FALSE(Exists(folders.WebKitData() + "/cookies.sqlite"));
  const std::string message = gtk::UninstallMessage(report);
  EXPECT_EQ(message.find(core::texts::kUninstalled.utf8), std::string::npos) << message;
  EXPECT_NE(message.find(std::string(core::texts::kNotRemoved.utf8) + "\n" + locked + "/store.sqlite"),
            std::string::npos)
      << message;
}

// The closing message, from what the removal reports: a screenful at most, and a name from the disk
// cannot add lines of its own.
// What the program has in the player's folders: its own folders and its entries.
std::map<std::string, std::string> Ours(const gtk::Folders& folders) {
  std::map<std::string, std::string> all;
  for (const std::string& root : {Parent(folders.data), Parent(folders.cache), folders.autostart,
                                  folders.applications, folders.desktop})
    for (const auto& [path, content] : Tree(root)) all[root + "/" + path] = content;
  return all;
}

// Answers the second dialog with OK once the first has been answered: the two show one after the other.
gboolean AnswerSecondAfterFirst(gpointer data) {
  auto* dialogs = static_cast<std::pair<Dialog*, Dialog*>*>(data);
  if (!dialogs->first->seen) return G_SOURCE_CONTINUE;
  AnswerNextDialog(GTK_RESPONSE_OK, dialogs->second);
  return G_SOURCE_REMOVE;
}

// The package's program: the package manager removes it and its files. Its removal says so and offers
// only the player's own data in this account (the login, the cache, the tray's picture, start with the
// desktop); a copy the player installed in the home folder earlier stays with its entries, as its own
// removal takes it.
TEST(Uninstall, ThePackagesProgramOffersToRemoveOnlyThePlayersData) {
  const gtk::Folders folders = TestFolders();
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "the player's data dropped" : "cancelled");
    Install(folders);
    const auto before = Ours(folders);
    Dialog question;
    Dialog report;
    AnswerNextDialog(drop ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL, &question);
    // After OK the closing message shows, once the question has gone.
    std::pair<Dialog*, Dialog*> chain{&question, &report};
    const guint answerReport = drop ? g_timeout_add(10, AnswerSecondAfterFirst, &chain) : 0;
    EXPECT_EQ(gtk::RunUninstall(folders, true, core::names::kPackagedProgram), 0);
    if (answerReport && !question.seen) g_source_remove(answerReport);
    ASSERT_TRUE(question.seen);
    EXPECT_NE(question.text.find(core::texts::kInstalledByPackage.utf8), std::string::npos) << question.text;
    EXPECT_NE(question.text.find(core::texts::kConfirmDropPlayerData.utf8), std::string::npos);
    EXPECT_FALSE(question.okIsDefault) << "the answer logs the player out";
    if (!drop) {
      EXPECT_EQ(Ours(folders), before) << "Cancel changes nothing";
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return report.seen; }, 5s));
    EXPECT_EQ(report.text.rfind(core::texts::kPlayerDataRemoved.utf8, 0), 0u) << report.text;
    EXPECT_NE(report.text.find(core::texts::kInstalledByPackage.utf8), std::string::npos);
    for (const std::string& gone : {folders.WebKitData(), folders.data + "/icons", Parent(folders.cache),
                                    folders.autostart + "/" + gtk::kDesktopFileName})
      EXPECT_FALSE(Exists(gone)) << gone;
    for (const std::string& kept :
         {folders.data + "/sljy", folders.data + "/sljy.png",
          folders.applications + "/" + gtk::kDesktopFileName, folders.desktop + "/" + gtk::kDesktopFileName})
      EXPECT_TRUE(Exists(kept)) << kept << ": the player's own copy stays with its entries";
  }
}

TEST(Uninstall, ThePackagesProgramWithNothingToRemoveOrNobodyToAsk) {
  const gtk::Folders folders = TestFolders();
  // Nothing of the player's: told so, nothing asked.
  Dialog told;
  AnswerNextDialog(GTK_RESPONSE_OK, &told);
  EXPECT_EQ(gtk::RunUninstall(folders, true, core::names::kPackagedProgram), 0);
  EXPECT_EQ(told.text,
            std::string(core::texts::kInstalledByPackage.utf8) + "\n\n" + core::texts::kNoPlayerData.utf8);
  // Without a display nobody can be asked: the login stays, and so does everything else.
  Install(folders);
  const auto before = Ours(folders);
  EXPECT_EQ(gtk::RunUninstall(folders, false, core::names::kPackagedProgram), 0);
  EXPECT_EQ(Ours(folders), before);
  // Once the package's data alone is there, it all goes and no empty folder of ours is left.
  RemoveAll(folders.data + "/sljy");
  RemoveAll(folders.data + "/sljy.png");
  const gtk::UninstallReport report = gtk::RemovePlayerData(folders);
  EXPECT_TRUE(report.left.empty());
  EXPECT_TRUE(Has(report.removed, folders.data));
  EXPECT_FALSE(Exists(Parent(folders.data)));
  EXPECT_FALSE(Exists(Parent(folders.cache)));
}

TEST(UninstallMessage, ListsWhatWentWhatStayedAndWhy) {
  gtk::UninstallReport report;
  EXPECT_EQ(gtk::UninstallMessage(report), core::texts::kNothingInstalled.utf8);

  report.removed = {"/h/.local/share/brindle/SLJYGame/sljy"};
  report.browserDataKept = true;
  EXPECT_EQ(gtk::UninstallMessage(report),
            std::string(core::texts::kUninstalled.utf8) + "\n\n" + core::texts::kRemovedItems.utf8 +
                "\n/h/.local/share/brindle/SLJYGame/sljy\n\n" + core::texts::kBrowserDataKept.utf8);

  report = {};
  for (int i = 0; i < 30; ++i) report.left.push_back("/h/x/" + std::to_string(i));
  report.left.push_back("/h/x/forged\n" + std::string(core::texts::kUninstalled.utf8));
  const std::string message = gtk::UninstallMessage(report);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 13) << "a heading, 12 lines and the count";
  EXPECT_NE(message.find("+19"), std::string::npos) << message;
  report.left = {"/h/x/forged\n" + std::string(core::texts::kUninstalled.utf8)};
  EXPECT_EQ(gtk::UninstallMessage(report).find('\n', std::string(core::texts::kNotRemoved.utf8).size() + 1),
            std::string::npos)
      << "the name stays on its line";
}

}  // namespace

}  // namespace sljy::gtk
