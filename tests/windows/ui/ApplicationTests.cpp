/*
 * Exercises the life of forms under ui::TApplication with real windows: creation, ownership, first
 * show, closing, destruction and the reporting of errors. The test forms append their events to
 * one shared log, and the tests compare that log with the expected order or count entries in it.
 * Forms made by CreateForm are reached through global pointers, which the application fills and
 * clears; those made by MakeForm belong to a local holder. A test that enters the message loop
 * with a live main form must get a WM_CLOSE to that form, posted beforehand or from a handler, or
 * Run would not return. The last tests build the program's own windows and check their placement
 * and settings.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "windows/app/Wiring.h"
#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "support/Windows.h"
#include "windows/ui/Application.h"

namespace sljy::win {

using test_support::DialogWatcher;
using ui::TApplication;
using ui::TForm;
using ui::TFormSettings;

namespace {

// Shared by all test forms, so entries outlive the form that wrote them. The fixture's application
// dies after the test body and its forms still log then, which is why each test that reads the log
// clears it first.
std::vector<std::wstring> g_log;

// The name becomes the caption, which the log entries carry and by which FindWindowW can tell one
// test form from another, since they share one window class name.
ui::TFormSettings Settings(const wchar_t* name, bool visible) {
  TFormSettings s;
  s.ClassName = L"TTestForm";
  s.Caption = name;
  s.Visible = visible;
  return s;
}

// Logs "construct" directly and the other events through handlers. The handlers are set in the
// constructor body, so "create" can appear only if the application fires OnCreate after this body
// has run. They read Caption() when they fire, so the form must still be alive at that point.
class TTestForm : public TForm {
 public:
  TTestForm(TApplication* owner, const wchar_t* name, bool visible) : TForm(owner, Settings(name, visible)) {
    g_log.push_back(std::wstring(L"construct ") + name);
    OnCreate = [this](ui::TObject*) { g_log.push_back(L"create " + Caption()); };
    OnShow = [this](ui::TObject*) { g_log.push_back(L"show " + Caption()); };
    OnHide = [this](ui::TObject*) { g_log.push_back(L"hide " + Caption()); };
    OnDestroy = [this](ui::TObject*) { g_log.push_back(L"destroy " + Caption()); };
  }
};

// Asks to be visible, yet as the first form created it becomes the main form and stays hidden
// until Run.
struct TFormA : TTestForm {
  explicit TFormA(TApplication* owner) : TTestForm(owner, L"A", true) {}
};
struct TFormB : TTestForm {
  explicit TFormB(TApplication* owner) : TTestForm(owner, L"B", true) {}
};
// Not visible by its settings, so creating it logs no "show"; a test has to call Show itself.
struct TFormC : TTestForm {
  explicit TFormC(TApplication* owner) : TTestForm(owner, L"C", false) {}
};
// Passed to CreateForm by reference. Being global, they can be used in handlers that capture
// nothing, and tests can check that they are null again after the application or a constructor
// failure.
TFormA* FormA = nullptr;
TFormB* FormB = nullptr;
TFormC* FormC = nullptr;

// Records whether the global pointer already held this object during construction. The constructor
// is defined further down because it needs SelfAware, which can be declared only once this type is
// known.
struct TSelfAwareForm : TTestForm {
  explicit TSelfAwareForm(TApplication* owner);
  bool referenceWasSet = false;
};
TSelfAwareForm* SelfAware = nullptr;
TSelfAwareForm::TSelfAwareForm(TApplication* owner) : TTestForm(owner, L"S", false) {
  referenceWasSet = SelfAware == this;
}

// Throws after its TTestForm part is complete, so that part is destroyed again but no destructor
// of this type runs. The message is what the error box must show.
struct TThrowingForm : TTestForm {
  explicit TThrowingForm(TApplication* owner) : TTestForm(owner, L"T", true) {
    throw ui::Exception(L"建立視窗失敗");
  }
};
TThrowingForm* Throwing = nullptr;

// Throws something that is not a ui::Exception, to reach the path where the box has no message
// text.
struct TForeignThrowingForm : TTestForm {
  explicit TForeignThrowingForm(TApplication* owner) : TTestForm(owner, L"F", true) {
    throw std::runtime_error("not the class library's");
  }
};
TForeignThrowingForm* ForeignThrowing = nullptr;

// Derives from TForm directly and builds its settings in a lambda, because Settings() does not
// offer KeyPreview. It writes nothing to the log.
struct TPreviewForm : TForm {
  explicit TPreviewForm(TApplication* owner)
      : TForm(owner, [] {
          TFormSettings s;
          s.ClassName = L"TPreviewForm";
          s.KeyPreview = true;
          s.Visible = true;
          return s;
        }()) {}
};
TPreviewForm* Preview = nullptr;

// Null when the window has no owner, which is what the tests expect of the main form.
HWND Owner(const TForm* form) { return ::GetWindow(form->Handle(), GW_OWNER); }
LONG ExStyle(const TForm* form) { return ::GetWindowLongW(form->Handle(), GWL_EXSTYLE); }

// Gives each test a fresh application, destroyed after the test body. Local form holders and
// ProgramWindows objects in a body therefore go before the application they were made from.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    app_.Initialize();
    app_.MainFormOnTaskBar = true;
  }
  TApplication app_;
};

}  // namespace

TEST_F(ApplicationTest, FirstFormIsTheMainFormAndOwnsTheOthers) {
  app_.CreateForm(FormA);
  app_.CreateForm(FormB);
  app_.CreateForm(FormC);
  EXPECT_EQ(app_.MainForm(), FormA);
  EXPECT_EQ(Owner(FormA), nullptr);
  EXPECT_EQ(Owner(FormB), FormA->Handle());
  EXPECT_EQ(Owner(FormC), FormA->Handle());
  // Only the main form asks for a taskbar button; owned windows get none.
  EXPECT_TRUE(ExStyle(FormA) & WS_EX_APPWINDOW);
  EXPECT_FALSE(ExStyle(FormB) & WS_EX_APPWINDOW);
  // The main form waits for Run; the visible secondary form shows once its OnCreate has run.
  EXPECT_FALSE(::IsWindowVisible(FormA->Handle()));
  // Run has not been called here, so a secondary form's first show does not depend on the message
  // loop.
  EXPECT_TRUE(::IsWindowVisible(FormB->Handle()));
  EXPECT_FALSE(::IsWindowVisible(FormC->Handle()));
  // There is no "show A", and "show B" comes only after "create B": a handler set up in OnCreate
  // can rely on running before the first OnShow.
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"construct A", L"create A", L"construct B", L"create B",
                                              L"show B", L"construct C", L"create C"}));
}

TEST_F(ApplicationTest, ReferencePointsAtTheFormWhileItsConstructorRuns) {
  app_.CreateForm(SelfAware);
  EXPECT_TRUE(SelfAware->referenceWasSet);
}

TEST_F(ApplicationTest, RunShowsTheMainFormAndEndsWhenItCloses) {
  app_.CreateForm(FormA);
  // Replaces the logging handler. The close is posted, not sent, so it waits in the queue until
  // the show has finished and the loop fetches it.
  FormA->OnShow = [](ui::TObject*) { ::PostMessageW(FormA->Handle(), WM_CLOSE, 0, 0); };
  app_.Run();
  EXPECT_TRUE(app_.Terminated());
  // Closing the main form ends the loop but neither hides nor destroys its window; that is left to
  // the application's end.
  EXPECT_TRUE(::IsWindowVisible(FormA->Handle()));
}

TEST_F(ApplicationTest, RunLeavesTheMainFormHiddenWithoutShowMainForm) {
  app_.CreateForm(FormA);
  // OnShow will not fire in this case, so the close has to be in the queue before Run starts.
  app_.ShowMainForm = false;
  ::PostMessageW(FormA->Handle(), WM_CLOSE, 0, 0);
  app_.Run();
  EXPECT_TRUE(app_.Terminated());
  EXPECT_FALSE(::IsWindowVisible(FormA->Handle()));
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), L"show A"), 0);
}

// Posted messages are fetched in order, so B's close is handled before A's ends the loop. B must
// end up hidden with its window still existing, ready to be shown again.
TEST_F(ApplicationTest, ClosingAnotherFormHidesItAndTheLoopGoesOn) {
  app_.CreateForm(FormA);
  app_.CreateForm(FormB);
  ::PostMessageW(FormB->Handle(), WM_CLOSE, 0, 0);
  ::PostMessageW(FormA->Handle(), WM_CLOSE, 0, 0);
  app_.Run();
  EXPECT_FALSE(FormB->Visible());
  EXPECT_FALSE(::IsWindowVisible(FormB->Handle()));
  EXPECT_TRUE(::IsWindow(FormB->Handle()));
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), L"hide B"), 1);
}

TEST_F(ApplicationTest, OnCloseCanRefuseAndTheMainFormStays) {
  app_.CreateForm(FormA);
  int asked = 0;
  // The first call sets caNone and the application goes on; the second leaves the action as it
  // came in, and the main form's close terminates. Close() is called directly, so no loop is
  // needed. The counter is captured by reference and must outlive every call of the handler.
  FormA->OnClose = [&](ui::TObject*, ui::TCloseAction& action) {
    if (++asked == 1) action = ui::TCloseAction::caNone;
  };
  FormA->Close();
  EXPECT_FALSE(app_.Terminated());
  FormA->Close();
  EXPECT_TRUE(app_.Terminated());
}

// The inner scope makes the application's destructor run before the checks. The window handles are
// copied out beforehand because the form pointers are null afterwards, and the log is cleared last
// so that it holds only what destruction adds.
TEST(Application, FormsAreDestroyedLastFirstAndTheirReferencesCleared) {
  g_log.clear();
  HWND a = nullptr;
  HWND b = nullptr;
  {
    TApplication app;
    app.MainFormOnTaskBar = true;
    app.CreateForm(FormA);
    app.CreateForm(FormB);
    a = FormA->Handle();
    b = FormB->Handle();
    g_log.clear();
  }
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"destroy B", L"destroy A"}));
  EXPECT_EQ(FormA, nullptr);
  EXPECT_EQ(FormB, nullptr);
  EXPECT_FALSE(::IsWindow(a));
  EXPECT_FALSE(::IsWindow(b));
  EXPECT_EQ(ui::Application, nullptr);
}

// A form whose own part sees the window's last messages: they must arrive while the whole form
// exists, not after its derived part is gone.
struct TWatchfulForm : TTestForm {
  explicit TWatchfulForm(TApplication* owner) : TTestForm(owner, L"W", true) {}
  std::vector<std::wstring>* seen = &g_log;

 protected:
  // Lets TForm handle the message first, then logs. This override is reached only while the object
  // is still a TWatchfulForm: were the window destroyed from a base destructor, the call would go
  // to the base version and both entries would be missing.
  void WndProc(ui::TMessage& message) override {
    TForm::WndProc(message);
    if (message.Msg == WM_DESTROY) seen->push_back(L"window destroyed, form whole");
    if (message.Msg == WM_NCDESTROY) seen->push_back(L"window gone, form whole");
  }
};
TWatchfulForm* Watchful = nullptr;

TEST(Application, AFormsWindowIsDestroyedBeforeTheFormAndItsReferenceIsClearedFirst) {
  g_log.clear();
  HWND window = nullptr;
  {
    TApplication app;
    app.CreateForm(FormA);
    app.CreateForm(Watchful);
    window = Watchful->Handle();
    g_log.clear();
  }
  EXPECT_FALSE(::IsWindow(window));
  // Form W goes first (last created), its window before the object; then form A.
  ASSERT_GE(g_log.size(), 3u);
  // OnDestroy comes before the window's own last messages, so a handler still finds a live window.
  // Form A's entry follows these three, hence the check for at least three.
  EXPECT_EQ(g_log[0], L"destroy W");
  EXPECT_EQ(g_log[1], L"window destroyed, form whole");
  EXPECT_EQ(g_log[2], L"window gone, form whole");
  EXPECT_EQ(Watchful, nullptr);
}

TEST_F(ApplicationTest, AHeldFormIsTheApplicationsUntilItsHolderLetsItGo) {
  // MakeForm hands the form to the caller yet registers it with the application: the first one
  // made is the main form and owns the next, just as with CreateForm.
  ui::TFormPtr<TFormA> a = app_.MakeForm<TFormA>();
  ui::TFormPtr<TWatchfulForm> w = app_.MakeForm<TWatchfulForm>();
  EXPECT_EQ(app_.MainForm(), a.get());
  EXPECT_EQ(Owner(w.get()), a->Handle());
  EXPECT_TRUE(::IsWindowVisible(w->Handle()));  // shown once made, as a created form is
  const HWND window = w->Handle();
  g_log.clear();
  w.reset();
  // Its OnDestroy, then its window while the form is whole; the application no longer counts it.
  EXPECT_EQ(g_log, (std::vector<std::wstring>{L"destroy W", L"window destroyed, form whole",
                                               L"window gone, form whole"}));
  EXPECT_FALSE(::IsWindow(window));
  a.reset();
  EXPECT_EQ(app_.MainForm(), nullptr);
  // With its main form gone, the loop has nothing to run for.
  app_.Run();
  // Run returns without any close message, and without marking the application as terminated.
  EXPECT_FALSE(app_.Terminated());
}

TEST_F(ApplicationTest, AHeldFormWhoseConstructorFailsLeavesNothingBehind) {
  ui::TFormPtr<TFormA> a = app_.MakeForm<TFormA>();
  EXPECT_THROW(app_.MakeForm<TThrowingForm>(), ui::Exception);
  // Looks the window up by class and caption, as the failed call returned no object to ask for a
  // handle.
  EXPECT_EQ(::FindWindowW(L"TTestForm", L"T"), nullptr);
  // The next form is owned by the main form, as if the failed one had never been.
  ui::TFormPtr<TFormB> b = app_.MakeForm<TFormB>();
  EXPECT_EQ(Owner(b.get()), a->Handle());
  EXPECT_EQ(app_.MainForm(), a.get());
}

TEST(Application, ConstructorErrorClearsItsReferenceStopsStartUpAndShowsTheErrorBox) {
  g_log.clear();
  DialogWatcher watcher(IDOK);
  bool loopRan = false;
  {
    TApplication app;
    app.Initialize();
    app.MainFormOnTaskBar = true;
    // Guarded takes the exception from the second CreateForm and shows the box, so the rest of the
    // lambda is skipped: FormC is never constructed and Run is never called. The checks stay
    // inside the scope because FormA is cleared when the application goes.
    ui::Guarded([&] {
      app.CreateForm(FormA);
      app.CreateForm(Throwing);
      app.CreateForm(FormC);
      loopRan = true;
      app.Run();
    });
    EXPECT_NE(FormA, nullptr);
    EXPECT_EQ(Throwing, nullptr);
    EXPECT_EQ(FormC, nullptr);
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), L"construct C"), 0);

    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, app.Title);
    EXPECT_EQ(seen[0].text, L"建立視窗失敗");
    EXPECT_TRUE(seen[0].errorIcon);
    EXPECT_EQ(seen[0].buttons, std::vector<int>{IDOK});
  }
}

TEST(Application, AnyOtherErrorShowsTheErrorBoxWithAnEmptyMessage) {
  DialogWatcher watcher(IDOK);
  TApplication app;
  app.MainFormOnTaskBar = true;
  // The text of the runtime_error must not reach the box; only the title and the error icon
  // remain.
  ui::Guarded([&] { app.CreateForm(ForeignThrowing); });
  EXPECT_EQ(ForeignThrowing, nullptr);
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, L"");
  EXPECT_EQ(seen[0].caption, app.Title);
  EXPECT_TRUE(seen[0].errorIcon);
}

TEST(Application, TitleIsTheExecutablesNameWithoutExtension) {
  TApplication app;
  // Tied to the name of the test executable: renaming that target means changing this string.
  EXPECT_EQ(app.Title, L"ui_tests");
}

TEST_F(ApplicationTest, AnErrorInAHandlerIsReportedAndTheLoopGoesOn) {
  DialogWatcher watcher(IDOK);
  app_.CreateForm(FormA);
  app_.CreateForm(FormC);
  // Show must return normally to A's handler although this throws. Otherwise the line after it
  // would not post the close, and the loop would have nothing to end it.
  FormC->OnShow = [](ui::TObject*) { throw ui::Exception(L"handler failed"); };
  FormA->OnShow = [](ui::TObject*) {
    FormC->Show();
    ::PostMessageW(FormA->Handle(), WM_CLOSE, 0, 0);
  };
  app_.Run();
  EXPECT_TRUE(app_.Terminated());
  const auto seen = watcher.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, L"handler failed");
}

TEST_F(ApplicationTest, KeyPreviewLetsTheFormSeeItsChildrensKeysFirst) {
  app_.CreateForm(FormA);
  app_.CreateForm(Preview);
  // A plain system control with no TForm behind it, so the form can learn of the key only through
  // the preview in the application's handling of messages.
  const HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                       Preview->Handle(), nullptr, nullptr, nullptr);
  std::vector<std::uint16_t> keys;
  Preview->OnKeyDown = [&](ui::TObject* sender, std::uint16_t& key, ui::TShiftState) {
    EXPECT_EQ(sender, Preview);
    keys.push_back(key);
  };
  ::PostMessageW(child, WM_KEYDOWN, 'Q', 0x00100001);
  ::PostMessageW(FormA->Handle(), WM_CLOSE, 0, 0);
  app_.Run();
  // Exactly one entry: the form sees the key once. It was posted before the close, so it is
  // handled while the loop still runs.
  EXPECT_EQ(keys, std::vector<std::uint16_t>{'Q'});
}

TEST_F(ApplicationTest, ScreenCentredFormIsCentredAtItsFirstShow) {
  const app::ProgramWindows windows(app_, false);
  const launcher::LauncherWindow& launcher = *windows.Launcher();
  const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
  EXPECT_TRUE(launcher.Visible());
  // Uses the unscaled design size, so it holds at 96 DPI. On a 1280x1024 screen the 1200x700
  // launcher lands at left (1280 - 1200) / 2 = 40 and top (1024 - 700) / 2 = 162.
  EXPECT_EQ(launcher.Left(), (screenWidth - art::LauncherSize.width) / 2);
  EXPECT_EQ(launcher.Top(), (screenHeight - art::LauncherSize.height) / 2);
}

TEST_F(ApplicationTest, TheFourWindowsCarryTheirFormSettings) {
  const app::ProgramWindows windows(app_);
  EXPECT_EQ(app_.MainForm(), windows.TaskbarHost());
  ::UpdateWindow(windows.Launcher()->Handle());

  // One row per window. The key is compared only when the window's flags include LWA_COLORKEY, so
  // it is a mere filler in the other rows.
  struct Expected {
    TForm* form;
    const wchar_t* className;
    const wchar_t* caption;
    int width, height;
    bool visible;
    bool layered;
    DWORD layeredFlags;  // those set through SetLayeredWindowAttributes
    COLORREF key;
  };
  // Classes and captions spelt out, not taken from core/ProductNames.h: other programs and older
  // copies find the windows by these values, so a changed constant has to fail here.
  const Expected table[] = {
      {windows.TaskbarHost(), L"TForm6", L"ORVELIA霜林紀元", 320, 240, false, true, LWA_COLORKEY,
       RGB(0, 0, 0)},
      // The backdrop shows itself and takes its size and content from the launcher's first paint.
      {windows.Backdrop(), L"TForm3", L"Form3", art::LauncherSize.width, art::LauncherSize.height, true, true,
       0, 0},
      {windows.Launcher(), L"TForm1", L"ORVELIA霜林紀元", art::LauncherSize.width, art::LauncherSize.height,
       true, true, LWA_COLORKEY, RGB(255, 0, 255)},
      {windows.Game(), L"TForm2", L"", art::GameSize.width, art::GameSize.height, false, true, LWA_ALPHA, 0},
  };
  for (const Expected& e : table) {
    SCOPED_TRACE(e.className);
    wchar_t className[64] = {};
    ::GetClassNameW(e.form->Handle(), className, 64);
    EXPECT_STREQ(className, e.className);
    wchar_t caption[64] = {};
    ::GetWindowTextW(e.form->Handle(), caption, 64);
    EXPECT_STREQ(caption, e.caption);
    EXPECT_EQ(e.form->Width(), e.width);
    EXPECT_EQ(e.form->Height(), e.height);
    EXPECT_EQ(e.form->ClientWidth(), e.width);  // borderless: the client is the whole window
    EXPECT_EQ(::IsWindowVisible(e.form->Handle()) != FALSE, e.visible);
    const LONG style = ::GetWindowLongW(e.form->Handle(), GWL_STYLE);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    // The taskbar host is the main form, so it has no owner and owns the other three.
    EXPECT_EQ(Owner(e.form), e.form == windows.TaskbarHost() ? nullptr : windows.TaskbarHost()->Handle());

    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    EXPECT_EQ((ExStyle(e.form) & WS_EX_LAYERED) != 0, e.layered);
    // Zero means the window sets no attributes that could be read back, so the remaining checks
    // are skipped for it.
    if (e.layeredFlags == 0) continue;
    ASSERT_TRUE(::GetLayeredWindowAttributes(e.form->Handle(), &key, &alpha, &flags));
    EXPECT_EQ(flags, e.layeredFlags);
    if (flags & LWA_COLORKEY) {
      EXPECT_EQ(key, e.key);
    }
    if (flags & LWA_ALPHA) {
      // Fully opaque.
      EXPECT_EQ(alpha, 255);
    }
  }
  EXPECT_TRUE(windows.Game()->KeyPreview());
  EXPECT_TRUE(windows.Launcher()->DoubleBuffered());
  EXPECT_EQ(windows.Game()->Color(), ui::clWhite);
}

}  // namespace sljy::win
