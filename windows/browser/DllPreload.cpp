#include "DllPreload.h"

#include <iterator>
#include <utility>

namespace sljy::win::browser {
namespace {

// The control's own DLL first (it loads most of the others), then the document's and the network's.
constexpr const wchar_t* kDllNames[] = {L"ieframe.dll", L"mshtml.dll", L"urlmon.dll", L"wininet.dll"};

}  // namespace

DllPreload::DllPreload() noexcept {
  try {
    loaded_.reserve(std::size(kDllNames));
    worker_ = std::jthread([this] {
      for (const wchar_t* name : kDllNames) {
        // Never from the program's folder, where anyone may have left a DLL of that name.
        platform::UniqueModule module(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
        if (module) loaded_.push_back(std::move(module));  // within the room reserved: no throw
      }
    });
  } catch (const std::exception&) {
    // No thread (or no memory for the list): nothing is preloaded.
  }
}

void DllPreload::Wait() noexcept {
  if (worker_.joinable()) worker_.join();
}

std::span<const wchar_t* const> DllPreload::DllNames() noexcept { return kDllNames; }

}  // namespace sljy::win::browser
