// A program's process tree as /proc shows it (the program and its WebKit helper processes): what the
// Linux benches weigh, CPU and memory alike.
#pragma once

#include <glib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "linux/Owners.h"

namespace sljy::bench {

// One process as /proc/<pid>/stat gives it.
struct ProcessStat {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';
  double cpuSeconds = 0;  // user + system
  std::string name;
};

inline std::vector<ProcessStat> ProcessStats() {
  std::vector<ProcessStat> stats;
  const std::unique_ptr<GDir, gtk::Releaser<g_dir_close>> proc(g_dir_open("/proc", 0, nullptr));
  if (!proc) return stats;
  while (const char* name = g_dir_read_name(proc.get())) {
    if (!g_ascii_isdigit(name[0])) continue;
    std::ifstream stat(std::string("/proc/") + name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // The command name in parentheses may hold spaces: the fields start after its closing one.
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open || close + 2 > line.size())
      continue;
    std::istringstream rest(line.substr(close + 2));
    const std::vector<std::string> fields((std::istream_iterator<std::string>(rest)), {});
    if (fields.size() < 13) continue;
    stats.push_back(
        {std::atoi(name), std::atoi(fields[1].c_str()), fields[0][0],
         (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK)),
         line.substr(open + 1, close - open - 1)});
  }
  return stats;
}

// The root and every process below it, in one look at /proc.
inline std::vector<ProcessStat> ProcessTree(pid_t root) {
  const std::vector<ProcessStat> all = ProcessStats();
  std::vector<ProcessStat> tree;
  for (const ProcessStat& p : all)
    if (p.pid == root) tree.push_back(p);
  for (std::size_t i = 0; i < tree.size(); ++i)
    for (const ProcessStat& p : all)
      if (p.parent == tree[i].pid) tree.push_back(p);
  return tree;
}

// CPU seconds (user + system) of each process of a tree.
inline std::map<pid_t, double> TreeCpuSeconds(pid_t root) {
  std::map<pid_t, double> cpu;
  for (const ProcessStat& p : ProcessTree(root)) cpu[p.pid] = p.cpuSeconds;
  return cpu;
}

}  // namespace sljy::bench
