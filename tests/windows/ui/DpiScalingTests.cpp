// The windows laid out at the screen's DPI. Wine takes the system DPI from the LogPixels value
// under HKCU\Control Panel\Desktop when a process starts, so each DPI case sets it and runs this
// executable again as a child that builds the program's windows at that DPI. Wine has one DPI for
// every monitor; a move to a monitor of another DPI is played by sending WM_DPICHANGED with the
// suggested rectangle, as Windows sends it to a per-monitor aware window.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "windows/game/GameWindow.h"
#include "windows/hostwindows/Backdrop.h"
#include "windows/hostwindows/TaskbarHost.h"
#include "windows/launcher/LauncherWindow.h"
#include "windows/platform/Dpi.h"
#include "windows/platform/Handles.h"
#include "windows/ui/PictureStore.h"
#include "support/HttpServer.h"
#include "support/Processes.h"
#include "support/ProgramWindows.h"
#include "support/Windows.h"

namespace sljy::win {

using namespace std::chrono_literals;
using test_support::PumpMessagesFor;

namespace {

// Set in the child: the system DPI its parent gave it, and whether to shrink the work area.
int g_childDpi = 0;

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  return r;
}

RECT Rect(const core::ScaledBounds& b) { return RECT{b.left, b.top, b.left + b.width, b.top + b.height}; }

std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

void ExpectSameRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_TRUE(::EqualRect(&actual, &expected)) << what << ": " << Text(actual) << ", want " << Text(expected);
}

// The launcher's controls with their places in the form, in units.
struct LauncherControl {
  const char* name;
  const ui::TImage& image;
  core::ScaledBounds design;
  bool hole;  // the backdrop has a hole for it
};

std::vector<LauncherControl> LauncherControls(const launcher::LauncherWindow& f) {
  return {{"GameSiteButton", f.GameSiteButton, art::GameSiteButton.place, true},
          {"GameSiteButtonLit", f.GameSiteButtonLit, art::GameSiteButtonLit.place, false},
          {"QuitButton", f.QuitButton, art::QuitButton.place, true},
          {"MinimiseButton", f.MinimiseButton, art::MinimiseButton.place, true},
          {"PaymentButton", f.PaymentButton, art::PaymentButton.place, true},
          {"ServiceButton", f.ServiceButton, art::ServiceButton.place, true},
          {"HomeButton", f.HomeButton, art::HomeButton.place, true},
          {"ClearCacheButton", f.ClearCacheButton, art::ClearCacheButton.place, true},
          {"CommunityButton", f.CommunityButton, art::CommunityButton.place, true}};
}

// Every control where the form puts it at the launcher's DPI, the backdrop exactly under the
// launcher with the skin at its size, and the backdrop's holes exactly on the controls.
void ExpectLauncherLaidOutAt(const test_support::ProgramWindows& program, int dpi) {
  const launcher::LauncherWindow& f = *program.Launcher();
  EXPECT_EQ(f.Dpi(), dpi);
  EXPECT_EQ(f.Width(), core::ScaleToDpi(art::LauncherSize.width, dpi));
  EXPECT_EQ(f.Height(), core::ScaleToDpi(art::LauncherSize.height, dpi));
  platform::UniqueRgn expected(::CreateRectRgn(0, 0, f.Width(), f.Height()));
  const auto cut = [&expected](const RECT& hole) {
    const platform::UniqueRgn piece(::CreateRectRgnIndirect(&hole));
    ::CombineRgn(expected.get(), expected.get(), piece.get(), RGN_DIFF);
  };
  for (const LauncherControl& c : LauncherControls(f)) {
    ExpectSameRect(c.image.BoundsRect(), Rect(core::ScaleBounds(c.design, dpi)), c.name);
    if (c.hole) cut(c.image.BoundsRect());
  }
  const RECT browser{f.Browser.Left(), f.Browser.Top(), f.Browser.Left() + f.Browser.Width(),
                     f.Browser.Top() + f.Browser.Height()};
  ExpectSameRect(browser, Rect(core::ScaleBounds(art::LauncherPage, dpi)), "LauncherPage");
  RECT browserWindow = ScreenRect(f.Browser.Handle());
  ::MapWindowPoints(HWND_DESKTOP, f.Handle(), reinterpret_cast<POINT*>(&browserWindow), 2);
  ExpectSameRect(browserWindow, browser, "the browser's window");
  cut(browser);

  program.Launcher()->UpdateBackdrop();
  ExpectSameRect(ScreenRect(program.Backdrop()->Handle()), ScreenRect(f.Handle()), "backdrop");
  const platform::UniqueRgn region(::CreateRectRgn(0, 0, 0, 0));
  ASSERT_NE(::GetWindowRgn(program.Backdrop()->Handle(), region.get()), ERROR);
  EXPECT_TRUE(::EqualRgn(region.get(), expected.get())) << "holes against the controls at " << dpi;

  // The skin handed to the backdrop: the launcher's size, never the 96-DPI picture stretched.
  const auto& skin = f.Skin.Picture();
  BITMAP bitmap{};
  ASSERT_TRUE(::GetObjectW(skin->BitmapFor(f.Width(), f.Height(), dpi), sizeof bitmap, &bitmap));
  EXPECT_EQ(bitmap.bmWidth, f.Width());
  EXPECT_EQ(bitmap.bmHeight, f.Height());
  EXPECT_EQ(bitmap.bmBitsPixel, 32);
  if (dpi != 96) {
    EXPECT_NE(skin->BitmapFor(f.Width(), f.Height(), dpi), skin->Bitmap());
  }
}

// The title bar's height and its buttons' places, sizes and tops at the game window's DPI.
void ExpectTitleBarLaidOutAt(const test_support::ProgramWindows& program, int dpi) {
  const game::GameWindow& f = *program.Game();
  EXPECT_EQ(f.Dpi(), dpi);
  EXPECT_EQ(f.TitleBar.Height(), core::ScaleToDpi(art::TitleBar.height, dpi));
  EXPECT_EQ(f.TitleBar.Width(), f.ClientWidth());
  EXPECT_EQ(f.Browser.Top(), f.TitleBar.Height());
  EXPECT_EQ(f.Browser.Height(), f.ClientHeight() - f.TitleBar.Height());
  const int space = core::ScaleToDpi(3, dpi);
  // Right to left, each against the next with one space; the close button one space from the edge.
  const ui::TImage* row[] = {&f.CloseButton, &f.NormalButton, &f.MinimiseButton, &f.BossKeyButton,
                             &f.RefreshButton};
  EXPECT_EQ(f.CloseButton.Left() + f.CloseButton.Width() + space, f.ClientWidth());
  for (size_t i = 1; i < std::size(row); ++i) {
    SCOPED_TRACE(i);
    const int gap = i == 4 ? core::ScaleToDpi(10, dpi) : space;
    EXPECT_EQ(row[i]->Left() + row[i]->Width() + gap, row[i - 1]->Left());
  }
  EXPECT_EQ(f.CloseButton.Top(), core::ScaleToDpi(1, dpi));
  EXPECT_EQ(f.PaymentButton.Top(), core::ScaleToDpi(6, dpi));
  EXPECT_EQ(f.PaymentButton.Height(), core::ScaleToDpi(24, dpi) - core::ScaleToDpi(6, dpi));
  EXPECT_EQ(f.NormalButton.Left(), f.NormalButtonLit.Left());
  EXPECT_EQ(f.FullButton.Left(), f.NormalButton.Left());
}

class AtSystemDpi : public ::testing::Test {
 protected:
  void SetUp() override {
    if (g_childDpi == 0) GTEST_SKIP() << "run by the SystemDpi cases with the system DPI they set";
    ASSERT_EQ(platform::WindowDpi(nullptr), g_childDpi) << "the system DPI did not reach this process";
  }
};

// The launcher at the system DPI where it fits, else at the highest at which it fits; the game
// window at the system DPI.
TEST_F(AtSystemDpi, WindowsControlsHolesAndTitleBar) {
  test_support::ProgramWindows program;
  program.TaskbarHost()->Show();
  PumpMessagesFor(200ms);
  const RECT work = platform::MonitorWorkArea(program.Launcher()->Handle());
  const int launcherDpi = core::FitDpi(art::LauncherSize.width, art::LauncherSize.height, g_childDpi,
                                       work.right - work.left, work.bottom - work.top);
  ExpectLauncherLaidOutAt(program, launcherDpi);
  const RECT launcher = ScreenRect(program.Launcher()->Handle());
  EXPECT_GE(launcher.left, work.left);
  EXPECT_GE(launcher.top, work.top);
  EXPECT_LE(launcher.right, work.right);
  EXPECT_LE(launcher.bottom, work.bottom);

  // Hidden after construction: 1200x700 in units, centred in the work area.
  EXPECT_EQ(program.Game()->Width(), core::ScaleToDpi(art::GameSize.width, g_childDpi));
  EXPECT_EQ(program.Game()->Height(), core::ScaleToDpi(art::GameSize.height, g_childDpi));
  program.Game()->Show();
  program.Game()->WorkAreaPlacement();
  PumpMessagesFor(100ms);
  ExpectSameRect(ScreenRect(program.Game()->Handle()), work, "the game window over the work area");
  ExpectTitleBarLaidOutAt(program, g_childDpi);
  // The same in plain figures for this 1280-wide work area: title-bar height and close button.
  struct Figures {
    int dpi, titleBar, closeLeft, closeWidth;
  };
  for (const Figures& f : {Figures{96, 30, 1249, 28}, Figures{120, 38, 1241, 35}, Figures{144, 45, 1233, 42},
                           Figures{192, 60, 1218, 56}}) {
    if (f.dpi != g_childDpi || work.right - work.left != 1280) continue;
    EXPECT_EQ(program.Game()->TitleBar.Height(), f.titleBar);
    EXPECT_EQ(program.Game()->CloseButton.Left(), f.closeLeft);
    EXPECT_EQ(program.Game()->CloseButton.Width(), f.closeWidth);
  }
  program.Game()->ToggleNormalFull(nullptr);  // to normal size
  EXPECT_EQ(program.Game()->Width(), core::ScaleToDpi(art::GameNormalSize.width, g_childDpi));
  EXPECT_EQ(program.Game()->Height(), core::ScaleToDpi(art::GameNormalSize.height, g_childDpi));
  ExpectTitleBarLaidOutAt(program, g_childDpi);
  program.Game()->ToggleFullScreen();  // full screen: no title bar
  EXPECT_EQ(program.Game()->TitleBar.Height(), 0);
  program.Game()->ToggleFullScreen();
  EXPECT_EQ(program.Game()->TitleBar.Height(), core::ScaleToDpi(art::TitleBar.height, g_childDpi));
}

// Moving to a monitor of another DPI: the windows take the suggested rectangle and lay out again.
TEST_F(AtSystemDpi, DpiChangedTakesTheSuggestedRectangleAndLaysOutAgain) {
  test_support::ProgramWindows program;
  program.TaskbarHost()->Show();
  PumpMessagesFor(200ms);
  const RECT work = platform::MonitorWorkArea(program.Launcher()->Handle());
  const int next = g_childDpi == 96 ? 72 : 96;

  // The launcher at 96 DPI is 1200x700 and fits here; at 72 it is 900x525.
  const int width = core::ScaleToDpi(art::LauncherSize.width, next);
  const int height = core::ScaleToDpi(art::LauncherSize.height, next);
  RECT suggested{40, 30, 40 + width, 30 + height};
  ::SendMessageW(program.Launcher()->Handle(), WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&suggested));
  PumpMessagesFor(100ms);
  ExpectSameRect(ScreenRect(program.Launcher()->Handle()), suggested, "launcher");
  ExpectLauncherLaidOutAt(program, next);

  // A suggestion larger than the work area: laid out where it fits, at the suggested place. Only
  // the first layout keeps it inside the work area; a later one is a move the player is making.
  const int big = 288;
  RECT tooLarge{200, 100, 200 + core::ScaleToDpi(art::LauncherSize.width, big),
                100 + core::ScaleToDpi(art::LauncherSize.height, big)};
  ::SendMessageW(program.Launcher()->Handle(), WM_DPICHANGED, MAKEWPARAM(big, big),
                 reinterpret_cast<LPARAM>(&tooLarge));
  PumpMessagesFor(100ms);
  const int fit = core::FitDpi(art::LauncherSize.width, art::LauncherSize.height, big, work.right - work.left,
                               work.bottom - work.top);
  ExpectLauncherLaidOutAt(program, fit);
  const RECT launcher = ScreenRect(program.Launcher()->Handle());
  EXPECT_EQ(launcher.left, tooLarge.left);
  EXPECT_EQ(launcher.top, tooLarge.top);

  // The game window in full size covers the work area again, with the title bar at the new DPI.
  program.Game()->Show();
  program.Game()->WorkAreaPlacement();
  const std::int32_t normalLeft = program.Game()->NormalLeft;
  RECT gameSuggested = ScreenRect(program.Game()->Handle());
  ::SendMessageW(program.Game()->Handle(), WM_DPICHANGED, MAKEWPARAM(next, next),
                 reinterpret_cast<LPARAM>(&gameSuggested));
  PumpMessagesFor(100ms);
  ExpectSameRect(ScreenRect(program.Game()->Handle()), work, "the full game window");
  ExpectTitleBarLaidOutAt(program, next);
  EXPECT_EQ(program.Game()->NormalLeft, normalLeft);
  EXPECT_EQ(program.Game()->TitleLabel.Height(), core::ScaleToDpi(24, next) - core::ScaleToDpi(6, next));

  // In normal size it takes the suggested place at the normal size of the new DPI.
  program.Game()->ToggleNormalFull(nullptr);
  RECT normal{150, 120, 150 + core::ScaleToDpi(art::GameNormalSize.width, g_childDpi),
              120 + core::ScaleToDpi(art::GameNormalSize.height, g_childDpi)};
  ::SendMessageW(program.Game()->Handle(), WM_DPICHANGED, MAKEWPARAM(g_childDpi, g_childDpi),
                 reinterpret_cast<LPARAM>(&normal));
  PumpMessagesFor(100ms);
  ExpectSameRect(ScreenRect(program.Game()->Handle()), normal, "the normal game window");
  ExpectTitleBarLaidOutAt(program, g_childDpi);
}

// The virtual screen here is 1280x1024: from 120 DPI on, the launcher (1500x875 at 120) is larger
// than it and is laid out at 102 DPI instead, the highest at which it fits: 1275x744, centred.
TEST_F(AtSystemDpi, TheLauncherFitsASmallScreen) {
  test_support::ProgramWindows program(false);
  program.TaskbarHost()->Show();
  PumpMessagesFor(200ms);
  const RECT work = platform::MonitorWorkArea(program.Launcher()->Handle());
  ASSERT_TRUE(work.left == 0 && work.top == 0 && work.right == 1280 && work.bottom == 1024)
      << "this case is for the tests' virtual screen, not " << Text(work);
  const bool fits = g_childDpi == 96;
  ExpectLauncherLaidOutAt(program, fits ? 96 : 102);
  ExpectSameRect(ScreenRect(program.Launcher()->Handle()),
                 fits ? RECT{40, 162, 1240, 862} : RECT{2, 140, 1277, 884}, "centred");
  const double aspect = static_cast<double>(program.Launcher()->Width()) / program.Launcher()->Height();
  EXPECT_NEAR(aspect, double(art::LauncherSize.width) / art::LauncherSize.height, 0.002);
}

// One case per system DPI: the child runs the AtSystemDpi tests with LogPixels set.
class LogPixelsScope {
 public:
  explicit LogPixelsScope(DWORD dpi) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      key_.put(), nullptr);
    DWORD size = sizeof previous_;
    hadValue_ = ::RegQueryValueExW(key_.get(), L"LogPixels", nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&previous_), &size) == ERROR_SUCCESS;
    ok_ = ::RegSetValueExW(key_.get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                           sizeof dpi) == ERROR_SUCCESS;
  }
  ~LogPixelsScope() {
    if (hadValue_)
      ::RegSetValueExW(key_.get(), L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&previous_),
                       sizeof previous_);
    else
      ::RegDeleteValueW(key_.get(), L"LogPixels");
  }
  bool ok() const noexcept { return ok_; }

 private:
  platform::UniqueRegKey key_;
  DWORD previous_ = 0;
  bool hadValue_ = false;
  bool ok_ = false;
};

void RunChildAtDpi(int dpi) {
  LogPixelsScope scope(static_cast<DWORD>(dpi));
  ASSERT_TRUE(scope.ok());
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=AtSystemDpi.* --child-dpi=" + std::to_wstring(dpi);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  const platform::UniqueHandleValue process(pi.hProcess);
  const platform::UniqueHandleValue thread(pi.hThread);
  if (::WaitForSingleObject(process.get(), 120000) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 99);
    FAIL() << "the child at " << dpi << " DPI did not end";
  }
  DWORD code = 1;
  ::GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u) << "the tests at " << dpi << " DPI failed (their output is above)";
}

// The finer artwork is picked by the DPI and drawn at the exact size: each scale of the probe
// picture has a colour of its own (red 1x, green 1.5x, blue at half alpha 2x).
TEST(ArtworkScales, TheCoarsestArtworkAtLeastAsFineAsTheDpiIsDrawn) {
  const auto picture = ui::TPicture::FromResource(L"ScaleProbe");
  EXPECT_EQ(picture->Width(), 10);
  EXPECT_EQ(picture->Height(), 10);
  struct Case {
    int dpi, size;
    unsigned blue, green, red, alpha;  // premultiplied, as drawn
  };
  const Case cases[] = {
      {96, 10, 0, 0, 255, 255},  {102, 11, 0, 255, 0, 255}, {120, 13, 0, 255, 0, 255},
      {144, 15, 0, 255, 0, 255}, {168, 18, 128, 0, 0, 128}, {192, 20, 128, 0, 0, 128},
      {288, 30, 128, 0, 0, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const HBITMAP bitmap = picture->BitmapFor(c.size, c.size, c.dpi);
    DIBSECTION dib{};
    ASSERT_EQ(::GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, c.size);
    EXPECT_EQ(dib.dsBm.bmHeight, c.size);
    const auto* pixels = static_cast<const unsigned char*>(dib.dsBm.bmBits);
    for (const int at : {0, c.size * c.size / 2, c.size * c.size - 1}) {
      const unsigned char* p = pixels + at * 4;
      EXPECT_EQ(p[0], c.blue);
      EXPECT_EQ(p[1], c.green);
      EXPECT_EQ(p[2], c.red);
      EXPECT_EQ(p[3], c.alpha);
    }
    // Made once: the same size at the same DPI is the same bitmap.
    EXPECT_EQ(picture->BitmapFor(c.size, c.size, c.dpi), bitmap);
  }
}

// A scale the executable does not carry (the skin's 150 %) is made from the next finer drawing, not
// from the 96-DPI one enlarged.
TEST(ArtworkScales, AScaleNotCarriedIsMadeFromTheNextFinerDrawing) {
  const auto picture = ui::TPicture::FromResource(L"ScaleProbeNo150");
  for (const auto& [dpi, size] : {std::pair{102, 11}, {144, 15}, {192, 20}}) {
    SCOPED_TRACE(dpi);
    DIBSECTION dib{};
    ASSERT_EQ(::GetObjectW(picture->BitmapFor(size, size, dpi), sizeof dib, &dib),
              static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmWidth, size);
    const auto* pixels = static_cast<const unsigned char*>(dib.dsBm.bmBits);
    const unsigned char* middle = pixels + size * size / 2 * 4;
    EXPECT_EQ(middle[0], 128);  // the 200 % drawing's blue at half alpha
    EXPECT_EQ(middle[2], 0);
    EXPECT_EQ(middle[3], 128);
  }
}

// The start-up's preload decodes the drawing the launcher's DPI needs, not only the 96-DPI one that
// every DPI's layout starts from; the first paint then decodes nothing.
TEST(ArtworkScales, ThePreloadDecodesTheDrawingOfTheDpiItIsGiven) {
  {
    ui::TPicturePreload preload({L"BrokenFiner"}, 144);
    EXPECT_THROW(ui::TPicture::FromResource(L"BrokenFiner"), ui::Exception);
  }
  {
    ui::TPicturePreload preload({L"BrokenFiner"});
    const auto picture = ui::TPicture::FromResource(L"BrokenFiner");
    ASSERT_TRUE(picture);
    EXPECT_THROW(picture->BitmapFor(15, 15, 144), ui::Exception) << "left for the first draw";
  }
}

// Windows reads the awareness from the manifest before the program runs; Wine ignores it.
TEST(Manifest, AsksForPerMonitorV2WithTheSystemAwareFallback) {
  const std::wstring exe = test_support::FromUnixPath(SLJY_EXE_UNIX_PATH);
  const HMODULE module =
      ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(module);
  const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_TRUE(resource);
  const auto* data = static_cast<const char*>(::LockResource(::LoadResource(module, resource)));
  const std::string manifest(data, ::SizeofResource(module, resource));
  ::FreeLibrary(module);
  EXPECT_NE(manifest.find("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
                          "PerMonitorV2, System</dpiAwareness>"),
            std::string::npos);
  EXPECT_NE(manifest.find(
                "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"),
            std::string::npos);
}

TEST(SystemDpi, At96) { RunChildAtDpi(96); }
TEST(SystemDpi, At120) { RunChildAtDpi(120); }
TEST(SystemDpi, At144) { RunChildAtDpi(144); }
TEST(SystemDpi, At192) { RunChildAtDpi(192); }

}  // namespace

}  // namespace sljy::win

int main(int argc, char** argv) {
  using namespace sljy;
  using namespace sljy::win;
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--child-dpi=", 12) == 0) g_childDpi = std::atoi(argv[i] + 12);
  return RUN_ALL_TESTS();
}
