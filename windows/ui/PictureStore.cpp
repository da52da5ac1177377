#include "PictureStore.h"

#include <windows.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <span>

#include "ArtworkLayout.h"
#include "Exception.h"

namespace sljy::win::ui {

struct TPicturePreload::Queue {
  struct Entry {
    std::wstring name;
    enum class State { queued, decoding, done } state = State::queued;
    std::shared_ptr<const TPicture> picture;
    std::exception_ptr error;
  };

  // Takes the named picture; false when it is not one of these or was handed out already.
  bool Take(const std::wstring& name, std::shared_ptr<const TPicture>& picture);
  void Work() noexcept;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::vector<Entry> entries;
  int dpi = core::kDesignDpi;
  bool stopping = false;
};

namespace {

std::optional<std::span<const unsigned char>> ResourceData(const wchar_t* name) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC resource = ::FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return std::nullopt;
  return std::span<const unsigned char>(static_cast<const unsigned char*>(data),
                                        ::SizeofResource(module, resource));
}

std::shared_ptr<const TPicture> Load(const wchar_t* name, int dpi = core::kDesignDpi) {
  const std::optional<std::span<const unsigned char>> data = ResourceData(name);
  if (!data) throw Exception(L"Missing picture resource " + std::wstring(name));
  std::vector<TPicture::FinerArtwork> finer;
  for (const int scale : core::kArtworkScales) {
    if (scale == 100) continue;
    const std::wstring finerName = std::wstring(name) + L"_" + std::to_wstring(scale);
    if (const auto png = ResourceData(finerName.c_str())) finer.push_back({scale, *png});
  }
  auto picture = TPicture::FromArtwork(*data, std::move(finer));
  picture->PrepareFor(dpi);
  return picture;
}

// The preload that serves the process. Only the pointer is guarded here: a picture is waited for
// or decoded under its queue's own lock, and the queue lives as long as anyone takes from it.
std::mutex activeMutex;
std::shared_ptr<TPicturePreload::Queue> activeQueue;

std::shared_ptr<TPicturePreload::Queue> ActiveQueue() {
  const std::lock_guard lock(activeMutex);
  return activeQueue;
}

}  // namespace

// The finer pictures looked for are those the artwork's layout has the resources of.
static_assert(std::ranges::equal(art::kScales, core::kArtworkScales));

bool TPicturePreload::Queue::Take(const std::wstring& name, std::shared_ptr<const TPicture>& picture) {
  std::unique_lock lock(mutex);
  // Resource names are matched as FindResource matches them: without regard to case.
  auto find = [&] {
    return std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
      return ::CompareStringOrdinal(e.name.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
    });
  };
  auto entry = find();
  if (entry == entries.end()) return false;
  if (entry->state == Entry::State::queued) {
    // Not reached yet: decoded here rather than after the ones before it.
    entries.erase(entry);
    lock.unlock();
    picture = Load(name.c_str(), dpi);
    return true;
  }
  changed.wait(lock, [&] {
    entry = find();
    return entry == entries.end() || entry->state == Entry::State::done;
  });
  if (entry == entries.end()) return false;  // another thread took it meanwhile
  const Entry taken = std::move(*entry);
  entries.erase(entry);
  if (taken.error) std::rethrow_exception(taken.error);
  picture = taken.picture;
  return true;
}

void TPicturePreload::Queue::Work() noexcept {
  for (;;) {
    std::wstring name;
    {
      const std::lock_guard lock(mutex);
      if (stopping) return;
      const auto next = std::find_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.state == Entry::State::queued; });
      if (next == entries.end()) return;
      next->state = Entry::State::decoding;
      name = next->name;
    }
    std::shared_ptr<const TPicture> picture;
    std::exception_ptr error;
    try {
      picture = Load(name.c_str(), dpi);
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex);
      // Take removes an entry being decoded only once it is done: this one is still there.
      const auto entry = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.name == name && e.state == Entry::State::decoding;
      });
      if (entry != entries.end()) {
        entry->picture = std::move(picture);
        entry->error = error;
        entry->state = Entry::State::done;
      }
    }
    changed.notify_all();
  }
}

TPicturePreload::TPicturePreload(std::vector<std::wstring> names, int dpi)
    : queue_(std::make_shared<Queue>()) {
  queue_->dpi = dpi;
  for (std::wstring& name : names) {
    queue_->entries.emplace_back();
    queue_->entries.back().name = std::move(name);
  }
  {
    const std::lock_guard lock(activeMutex);
    if (activeQueue) return;  // another one serves the process: this one stays idle
    activeQueue = queue_;
  }
  try {
    worker_ = std::thread([queue = queue_] { queue->Work(); });
  } catch (...) {
    // Without a thread each picture is decoded where it is asked for, as without a preload.
    const std::lock_guard lock(activeMutex);
    activeQueue.reset();
  }
}

TPicturePreload::~TPicturePreload() {
  {
    const std::lock_guard lock(activeMutex);
    if (activeQueue == queue_) activeQueue.reset();
  }
  {
    const std::lock_guard lock(queue_->mutex);
    queue_->stopping = true;
  }
  if (worker_.joinable()) worker_.join();
}

std::vector<std::wstring> TPicturePreload::StartupPictureNames() {
  std::vector<std::wstring> names;
  for (const art::Form form : {art::Form::launcher, art::Form::game})
    for (const art::Picture& picture : art::kPictures)
      if (picture.form == form) names.emplace_back(picture.name);
  return names;
}

size_t TPicturePreload::Pending() const {
  const std::lock_guard lock(queue_->mutex);
  return queue_->entries.size();
}

std::shared_ptr<const TPicture> TPicture::FromResource(const wchar_t* name) {
  std::shared_ptr<const TPicture> preloaded;
  if (const auto queue = ActiveQueue(); queue && queue->Take(name, preloaded)) return preloaded;
  return Load(name);
}

}  // namespace sljy::win::ui
