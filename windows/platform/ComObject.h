// One base for the program's own COM objects: the reference count, QueryInterface from a table of the
// interfaces the object answers, a factory that hands the first reference to an owner, and the
// boundary that keeps exceptions inside a COM method.
#pragma once

#include <unknwn.h>

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "windows/platform/ComPtr.h"

namespace sljy::win::platform {

// A table entry: the object implements Interface and answers its identifier with that face, and the
// identifiers of AlsoAnswers too: the interfaces Interface derives from (IOleWindow for
// IOleInPlaceSite), or, for IDispatch, the dispinterfaces it receives (an events interface).
template <typename Interface, typename... AlsoAnswers>
struct ComInterface {
  static_assert(((std::is_base_of_v<AlsoAnswers, Interface> ||
                  (std::is_same_v<Interface, IDispatch> && std::is_base_of_v<IDispatch, AlsoAnswers>)) &&
                 ...),
                "a face answers only for its own bases, or IDispatch for a dispinterface");
  using Face = Interface;
  static bool Answers(REFIID iid) noexcept {
    return iid == __uuidof(Interface) || ((iid == __uuidof(AlsoAnswers)) || ...);
  }
};

// A table entry the object implements but QueryInterface does not hand out: a face given to one
// caller directly, which must not be found by asking.
template <typename Interface>
struct ComUnlisted {
  using Face = Interface;
  static bool Answers(REFIID) noexcept { return false; }
};

namespace detail {

template <typename Entry>
struct ComEntry {
  using type = ComInterface<Entry>;  // a bare interface answers for itself
};
template <typename Interface, typename... AlsoAnswers>
struct ComEntry<ComInterface<Interface, AlsoAnswers...>> {
  using type = ComInterface<Interface, AlsoAnswers...>;
};
template <typename Interface>
struct ComEntry<ComUnlisted<Interface>> {
  using type = ComUnlisted<Interface>;
};
template <typename Entry>
using ComFace = typename ComEntry<Entry>::type::Face;

template <typename First, typename...>
struct FirstOf {
  using type = First;
};

}  // namespace detail

// Derive with the table: ComObject<IDispatch, ComInterface<IOleInPlaceFrame, IOleInPlaceUIWindow,
// IOleWindow>>. The object starts with one reference, which MakeComObject hands to its owner; the
// last Release deletes it. Its identity (what IID_IUnknown answers) is the first entry's face.
template <typename... Entries>
class ComObject : public detail::ComFace<Entries>... {
  static_assert(sizeof...(Entries) > 0, "a COM object implements at least one interface");
  using Identity = detail::ComFace<typename detail::FirstOf<Entries...>::type>;

 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid == __uuidof(IUnknown)) {
      *object = static_cast<IUnknown*>(static_cast<Identity*>(this));
    } else {
      static_cast<void>((FaceFor<Entries>(iid, object) || ...));
    }
    if (!*object) return QueryOtherInterface(iid, object);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override {
    return references_.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  ULONG STDMETHODCALLTYPE Release() noexcept override {
    const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() noexcept = default;
  virtual ~ComObject() = default;

  // Asked for an identifier the table does not answer, with *object already null: an object whose
  // answer depends on its state, or that hands out faces of parts or of an object it wraps. A face
  // handed out carries a reference (Answer adds it).
  virtual HRESULT QueryOtherInterface(REFIID, void**) noexcept { return E_NOINTERFACE; }

  template <typename Face>
  static HRESULT Answer(Face* face, void** object) noexcept {
    face->AddRef();
    *object = face;
    return S_OK;
  }

 private:
  template <typename Entry>
  bool FaceFor(REFIID iid, void** object) noexcept {
    using Table = typename detail::ComEntry<Entry>::type;
    if (!Table::Answers(iid)) return false;
    *object = static_cast<typename Table::Face*>(this);
    return true;
  }

  std::atomic<ULONG> references_{1};
};

// Makes a COM object whose first reference the returned pointer owns.
template <typename T, typename... Args>
ComPtr<T> MakeComObject(Args&&... args) {
  return ComPtr<T>::Attach(new T(std::forward<Args>(args)...));
}

// Runs a COM method's body, which no exception may leave: the body's own answer (S_OK when it gives
// none), E_OUTOFMEMORY when memory ran out, E_FAIL for any other exception. Nothing is shown: this is
// for a caller that can do nothing with an error but see the failure. Where the user should hear of
// it, the class library's reporting boundary is the one to use.
template <typename Body>
HRESULT ComGuarded(Body&& body) noexcept {
  try {
    if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
      std::forward<Body>(body)();
      return S_OK;
    } else {
      return std::forward<Body>(body)();
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace sljy::win::platform
