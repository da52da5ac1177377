// Google Benchmark's console table, then how one benchmark's time compares with another's measured in
// the same run. CPU time, not wall time: the build machine is shared, and waiting for a core is not
// the code's cost.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace sljy::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        seconds_[run.run_name.function_name].push_back(run.cpu_accumulated_time / run.iterations);
      }
    }
  }

  // Median over repetitions (--benchmark_repetitions) of ours / theirs, in CPU milliseconds.
  void PrintRatio(const std::string& ours, const std::string& theirs) {
    const double a = MedianMs(ours), b = MedianMs(theirs);
    if (a <= 0 || b <= 0) return;
    std::printf("\n%-28s %9.3f ms CPU\n%-28s %9.3f ms CPU\nratio %s / %s = %.3f\n", ours.c_str(), a,
                theirs.c_str(), b, ours.c_str(), theirs.c_str(), a / b);
  }

 private:
  double MedianMs(const std::string& name) {
    auto& times = seconds_[name];
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2] * 1000;
  }

  std::map<std::string, std::vector<double>> seconds_;
};

inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace sljy::bench
