// The folders the program keeps its files in.
#pragma once

#include <string>

namespace sljy::gtk {

// Where the program keeps its files: the installed copy and the WebKit data (cookies, local storage)
// under the data folder, WebKit's caches under the cache folder.
struct Folders {
  std::string data;          // $XDG_DATA_HOME/brindle/SLJYGame
  std::string cache;         // $XDG_CACHE_HOME/brindle/SLJYGame
  std::string applications;  // $XDG_DATA_HOME/applications
  std::string desktop;       // the desktop folder; empty where there is none
  std::string autostart;     // $XDG_CONFIG_HOME/autostart
  static Folders ForUser();
  std::string WebKitData() const { return data + "/webkit"; }
  std::string WebKitCache() const { return cache + "/webkit"; }
};

}  // namespace sljy::gtk
