// The COM object base: its count, its interface table and the exception boundary of its methods,
// called through the faces it hands out as a COM client would.
#include <windows.h>
#include <objidl.h>
#include <ocidl.h>
#include <oleidl.h>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

#include "windows/platform/ComObject.h"

namespace sljy::win {

namespace {

// Each face answers its own marker, so a face handed out under the wrong identifier shows.
constexpr HRESULT kFactoryFace = MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_ITF, 0x201);
constexpr HRESULT kWindowFace = MAKE_HRESULT(SEVERITY_SUCCESS, FACILITY_ITF, 0x202);
constexpr CLSID kPersistFace = {0x6d1c0f4e, 0x31a2, 0x4c57, {0x9a, 0x61, 0x2f, 0x0b, 0x7e, 0x44, 0x18, 0xc3}};

// IClassFactory first (its identity), IPersistStream answering for its base IPersist too, and
// IOleWindow implemented but handed out only while `answerWindow` is set.
class Sample final
    : public platform::ComObject<IClassFactory, platform::ComInterface<IPersistStream, IPersist>,
                                 platform::ComUnlisted<IOleWindow>> {
 public:
  explicit Sample(int& destroyed) : destroyed_(destroyed) {}

  bool answerWindow = false;
  std::function<HRESULT()> create = [] { return S_OK; };

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) noexcept override {
    if (object) *object = nullptr;
    return platform::ComGuarded([&] { return create(); });
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) noexcept override { return kFactoryFace; }

  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) noexcept override {
    *id = kPersistFace;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() noexcept override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(IStream*) noexcept override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) noexcept override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) noexcept override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetWindow(HWND*) noexcept override { return kWindowFace; }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) noexcept override { return E_NOTIMPL; }

 private:
  ~Sample() override { ++destroyed_; }
  HRESULT QueryOtherInterface(REFIID iid, void** object) noexcept override {
    if (answerWindow && iid == IID_IOleWindow) return Answer(static_cast<IOleWindow*>(this), object);
    return E_NOINTERFACE;
  }

  int& destroyed_;
};

template <typename Object>
ULONG CountOf(Object* object) {
  object->AddRef();
  return object->Release();
}

CLSID ClassOf(IPersist* face) {
  CLSID id{};
  face->GetClassID(&id);
  return id;
}

}  // namespace

TEST(ComObject, TheLastReleaseAndOnlyItDestroysTheObject) {
  int destroyed = 0;
  auto sample = platform::MakeComObject<Sample>(destroyed);
  EXPECT_EQ(CountOf(sample.get()), 1u) << "the owner holds the only reference";
  IUnknown* unknown = nullptr;
  IPersist* persist = nullptr;
  ASSERT_EQ(sample->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  ASSERT_EQ(sample->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)), S_OK);
  EXPECT_EQ(CountOf(sample.get()), 3u);

  EXPECT_EQ(unknown->Release(), 2u);
  sample.reset();
  EXPECT_EQ(destroyed, 0) << "a face still holds it";
  EXPECT_EQ(persist->Release(), 0u);
  EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, AnswersEachListedInterfaceWithItsOwnFaceAndNothingElse) {
  int destroyed = 0;
  {
    auto sample = platform::MakeComObject<Sample>(destroyed);
    IUnknown* const identity = static_cast<IClassFactory*>(sample.get());
    struct Case {
      const IID& iid;
      HRESULT answer;
      // What the face answers to its own method; null for a refused identifier.
      std::function<void(void*)> check;
    };
    const Case cases[] = {
        {IID_IUnknown, S_OK,
         [&](void* face) { EXPECT_EQ(face, identity) << "the first face is the identity"; }},
        {IID_IClassFactory, S_OK,
         [](void* face) { EXPECT_EQ(static_cast<IClassFactory*>(face)->LockServer(TRUE), kFactoryFace); }},
        {IID_IPersistStream, S_OK,
         [](void* face) { EXPECT_EQ(ClassOf(static_cast<IPersistStream*>(face)), kPersistFace); }},
        {IID_IPersist, S_OK,
         [](void* face) { EXPECT_EQ(ClassOf(static_cast<IPersist*>(face)), kPersistFace); }},
        {IID_IOleWindow, E_NOINTERFACE, nullptr},  // implemented, but not listed
        {IID_IDispatch, E_NOINTERFACE, nullptr},
        {IID_IClassFactory2, E_NOINTERFACE, nullptr},  // derives from a listed one
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
      void* face = reinterpret_cast<void*>(1);
      EXPECT_EQ(sample->QueryInterface(c.iid, &face), c.answer);
      if (!c.check) {
        EXPECT_EQ(face, nullptr);
        EXPECT_EQ(CountOf(sample.get()), 1u) << "a refusal adds no reference";
        continue;
      }
      ASSERT_NE(face, nullptr);
      c.check(face);
      // The face's IUnknown is the object's: one count, one identity.
      IUnknown* const unknown = static_cast<IUnknown*>(face);
      EXPECT_EQ(CountOf(sample.get()), 2u);
      IUnknown* again = nullptr;
      ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&again)), S_OK);
      EXPECT_EQ(again, identity);
      again->Release();
      EXPECT_EQ(unknown->Release(), 1u);
    }
    EXPECT_EQ(sample->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(sample->QueryInterface(IID_IClassFactory, nullptr), E_POINTER);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, AnIdentifierOutsideTheTableIsTheDerivedClassesToAnswer) {
  int destroyed = 0;
  {
    auto sample = platform::MakeComObject<Sample>(destroyed);
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(sample->QueryInterface(IID_IOleWindow, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);

    sample->answerWindow = true;
    ASSERT_EQ(sample->QueryInterface(IID_IOleWindow, &face), S_OK);
    EXPECT_EQ(CountOf(sample.get()), 2u) << "the face handed out carries its reference";
    EXPECT_EQ(static_cast<IOleWindow*>(face)->GetWindow(nullptr), kWindowFace);
    EXPECT_EQ(static_cast<IOleWindow*>(face)->Release(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(ComObject, AMethodThatThrowsAnswersAFailureAndTheObjectGoesOn) {
  int destroyed = 0;
  auto sample = platform::MakeComObject<Sample>(destroyed);
  struct Case {
    std::function<HRESULT()> body;
    HRESULT answer;
  };
  const Case cases[] = {
      {[]() -> HRESULT { throw std::bad_alloc(); }, E_OUTOFMEMORY},
      {[]() -> HRESULT { throw std::runtime_error("no"); }, E_FAIL},
      {[]() -> HRESULT { throw 7; }, E_FAIL},
      {[] { return S_FALSE; }, S_FALSE},  // an answer of its own is passed on
      {[] { return CLASS_E_CLASSNOTAVAILABLE; }, CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    sample->create = c.body;
    void* made = reinterpret_cast<void*>(1);
    EXPECT_EQ(sample->CreateInstance(nullptr, IID_IUnknown, &made), c.answer);
    EXPECT_EQ(made, nullptr);
  }
  sample->create = [] { return S_OK; };
  void* made = nullptr;
  EXPECT_EQ(sample->CreateInstance(nullptr, IID_IUnknown, &made), S_OK);
  EXPECT_EQ(CountOf(sample.get()), 1u);
  EXPECT_EQ(platform::ComGuarded([] {}), S_OK) << "a body without an answer succeeds";
}

}  // namespace sljy::win
