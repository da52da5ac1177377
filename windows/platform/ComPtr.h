// A small COM pointer with explicit queries, and the apartment guard.
#pragma once

#include <objbase.h>
#include <ole2.h>
#include <unknwn.h>

#include <utility>

namespace sljy::win::platform {

template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  // Takes over a reference the caller already holds.
  static ComPtr Attach(T* raw) noexcept {
    ComPtr p;
    p.ptr_ = raw;
    return p;
  }
  // Adds a reference of its own.
  static ComPtr Copy(T* raw) noexcept {
    if (raw) raw->AddRef();
    return Attach(raw);
  }
  ComPtr(const ComPtr& other) noexcept : ptr_(other.ptr_) {
    if (ptr_) ptr_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }
  ~ComPtr() { reset(); }

  T* get() const noexcept { return ptr_; }
  T* operator->() const noexcept { return ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }

  void reset() noexcept {
    if (T* old = std::exchange(ptr_, nullptr)) old->Release();
  }
  [[nodiscard]] T* detach() noexcept { return std::exchange(ptr_, nullptr); }

  // Out-parameter for creation and query calls; releases what is held first.
  T** put() noexcept {
    reset();
    return &ptr_;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  template <typename U>
  ComPtr<U> query() const noexcept {
    ComPtr<U> result;
    if (ptr_) ptr_->QueryInterface(__uuidof(U), result.put_void());
    return result;
  }

 private:
  T* ptr_ = nullptr;
};

// Initialises COM for the calling thread as a single-threaded apartment for the guard's lifetime.
// S_FALSE (already initialised on this thread) is success and is balanced like S_OK.
class ComInitGuard {
 public:
  ComInitGuard() noexcept : hr_(::CoInitialize(nullptr)) {}
  ComInitGuard(const ComInitGuard&) = delete;
  ComInitGuard& operator=(const ComInitGuard&) = delete;
  ~ComInitGuard() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();
  }
  bool ok() const noexcept { return SUCCEEDED(hr_); }

 private:
  HRESULT hr_;
};

// The OLE apartment that in-place controls and drag and drop need, for the guard's lifetime; S_FALSE
// (already initialised on this thread) is success and is balanced like S_OK.
class OleInitGuard {
 public:
  OleInitGuard() noexcept : hr_(::OleInitialize(nullptr)) {}
  OleInitGuard(const OleInitGuard&) = delete;
  OleInitGuard& operator=(const OleInitGuard&) = delete;
  ~OleInitGuard() {
    if (SUCCEEDED(hr_)) ::OleUninitialize();
  }
  bool ok() const noexcept { return SUCCEEDED(hr_); }

 private:
  HRESULT hr_;
};

}  // namespace sljy::win::platform
