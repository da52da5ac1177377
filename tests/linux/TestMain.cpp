// Each test process runs under a home of its own, so that nothing it installs or stores reaches the
// user's folders, and opens GTK on the (virtual) display that tools/linux-ctest provides.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "linux/Owners.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  const std::string homes = SLJY_TEST_HOMES;
  g_mkdir_with_parents(homes.c_str(), 0700);
  std::string root = homes + "/home-XXXXXX";
  if (!g_mkdtemp(root.data())) return 2;
  g_setenv("HOME", root.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (root + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), TRUE);
  g_mkdir_with_parents((root + "/Desktop").c_str(), 0700);
  g_setenv("NO_AT_BRIDGE", "1", TRUE);  // no accessibility bus to start for every test
  if (!gtk_init_check(&argc, &argv)) return 2;
  const int status = RUN_ALL_TESTS();
  // WebKit's helper processes may still be writing there as they end: what is left stays under the
  // build tree's test folder, which every run wipes.
  const std::string remove = "rm -rf '" + root + "' 2>/dev/null";
  static_cast<void>(std::system(remove.c_str()));
  return status;
}
