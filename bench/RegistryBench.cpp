// The launcher's feature-control values as start-up writes them (one FeatureControl key opened, each
// feature's key below it) against the same work with every value reached through its own key opened
// from HKEY_CURRENT_USER, alternating in one run. The values are there already, as at every start
// after the first. Usage: registry_bench [rounds, default 200]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows/browser/FeatureControl.h"
#include "windows/platform/Registry.h"

namespace sljy::win {

namespace {

constexpr wchar_t kName[] = L"sljy-registry-bench.exe";

void PerValue() {
  namespace reg = platform::reg;
  for (const browser::FeatureSetting& setting : browser::kFeatureSettings) {
    const std::wstring path = std::wstring(browser::kFeatureControlKey) + L"\\" + setting.feature;
    const platform::UniqueRegKey key = reg::CreateKey(HKEY_CURRENT_USER, path.c_str());
    if (key && reg::TryGetDword(key.get(), kName) != static_cast<DWORD>(setting.value))
      reg::SetDword(key.get(), kName, static_cast<DWORD>(setting.value));
  }
}

void PerArea() { browser::WriteFeatureValues(kName); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

}  // namespace sljy::win

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::win;
  const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 200);
  PerArea();
  PerValue();
  std::vector<double> area, value;
  auto time = [](void (*work)()) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  };
  for (int i = 0; i < rounds; ++i) {
    // Each goes first every other round.
    if (i % 2 == 0) {
      area.push_back(time(PerArea));
      value.push_back(time(PerValue));
    } else {
      value.push_back(time(PerValue));
      area.push_back(time(PerArea));
    }
  }
  browser::RemoveFeatureValues(std::vector<std::wstring>{kName});
  const double a = Median(area), v = Median(value);
  std::printf("feature values, %d rounds, median\n", rounds);
  std::printf("  one FeatureControl key, features below it   %8.1f us\n", a);
  std::printf("  every feature's key from HKEY_CURRENT_USER  %8.1f us\n", v);
  std::printf("  ratio %.3f\n", a / v);
  return 0;
}
