// The page half of the launcher with the real WebKitGTK against the demo portal: the play link's
// hand-off, titles, the script bridge, margins and scrolling, the cache purge and the questions, the
// windows a page opens, the game's music and the page's own full screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/PageWindows.h"
#include "core/Texts.h"
#include "linux/Dialogs.h"
#include "linux/GameDesktop.h"
#include "linux/GameWindow.h"
#include "linux/LauncherWindow.h"
#include "linux/Owners.h"
#include "linux/PortalLinks.h"
#include "linux/Program.h"
#include "linux/Tray.h"
#include "tests/linux/StandInTrayHost.h"
#include "tests/linux/Support.h"

namespace sljy::gtk {

namespace {

using namespace test_support;

// How many of the files in WebKit's cache folder hold the address: its records of it (and of any
// response whose body names it whole).
std::size_t CachedRecordsOf(const std::string& address) {
  std::size_t count = 0;
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(TestFolders().WebKitCache(), error), end;
       !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    std::ifstream file(it->path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.find(address) != std::string::npos) ++count;
  }
  return count;
}

class Pages : public testing::Test {
 protected:
  void SetUp() override {
    program_ = std::make_unique<gtk::Program>(TestFolders());
    program_->SetQuitHandler([this] { quit_ = true; });
    program_->Launcher().Show();
    ASSERT_TRUE(WaitForPage(LauncherView(), "/mini/index/91"));
  }

  WebKitWebView* LauncherView() { return program_->Launcher().Browser(); }
  WebKitWebView* GamePageView() { return program_->Game().Browser(); }
  std::string Www() { return "http://www." + gtk::Portal().domain; }
  std::string GamePage() { return Www() + "/playgame_ddd/91?server=1"; }

  static std::string UriOf(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
  }
  // The demo portal's login on the launcher's page: its cookie is sent from then on.
  bool LogIn() {
    RunScript(LauncherView(), "document.getElementById('login').click()");
    return WaitFor([&] {
      return !webkit_web_view_is_loading(LauncherView()) && !PortalLog().empty() &&
             PortalLog().back().cookie.find("demo_login=") != std::string::npos;
    });
  }
  bool LauncherShown() { return gtk_widget_get_visible(GTK_WIDGET(program_->Launcher().Window())); }

  std::unique_ptr<gtk::Program> program_;
  bool quit_ = false;
};

TEST_F(Pages, ThePlayLinkOpensTheGameWindowAndNeverLoadsInTheLauncher) {
  const std::size_t before = PortalLog().size();
  RunScript(LauncherView(), "document.getElementById('play').click()");
  ASSERT_TRUE(WaitForPage(GamePageView(), "/mini/play/91"));
  EXPECT_TRUE(program_->Game().Visible());
  EXPECT_FALSE(LauncherShown());
  // Home, or nothing at all once the hidden page has rested.
  const std::string launcherPage = UriOf(LauncherView());
  EXPECT_TRUE(program_->Launcher().PageResting() || launcherPage == gtk::Portal().home) << launcherPage;
  // One request for the play page: the game window's.
  EXPECT_EQ(CountServed(PortalLog(), "/mini/play/91", before), 1u);
}

TEST_F(Pages, OnlyThePortalsPlayAddressesAreHandedOff) {
  const std::string domain = gtk::Portal().domain;
  struct Case {
    std::string address;
    bool handedOff;
  };
  const Case cases[] = {
      {Www() + "/mini/server/91?next=playgame_ddd", true},
      {"https://www." + domain + "/mini/play/91", true},
      {Www() + "/MINI/PLAY/91", false},                          // the markers are matched with their case
      {"http://player@www." + domain + "/mini/play/91", false},  // user information could disguise the host
      {"http://" + domain + ".other.example/mini/play/91", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    program_->Game().Hide();
    program_->Launcher().Show();
    RunScript(LauncherView(), "location.href = '" + c.address + "'");
    if (c.handedOff) {
      EXPECT_TRUE(WaitFor([&] { return program_->Game().Visible(); }));
      EXPECT_STREQ(webkit_web_view_get_uri(GamePageView()), c.address.c_str());
      EXPECT_TRUE(program_->Launcher().PageResting() || UriOf(LauncherView()) == gtk::Portal().home)
          << UriOf(LauncherView());
    } else {
      // The navigation goes on in the launcher, like any other.
      EXPECT_TRUE(WaitFor([&] {
        const char* uri = webkit_web_view_get_uri(LauncherView());
        return uri && std::string(uri) != gtk::Portal().home && !webkit_web_view_is_loading(LauncherView());
      }));
      EXPECT_FALSE(program_->Game().Visible());
    }
    Loads loads(LauncherView());
    program_->Launcher().GoHome();
    ASSERT_TRUE(loads.WaitFor("/mini/index/91"));
  }
}

TEST_F(Pages, TitlesReachTheTitleLabel) {
  EXPECT_TRUE(WaitFor([&] { return program_->Game().TitleText() == "ORVELIA霜林紀元 - 首頁"; }))
      << program_->Game().TitleText();
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  EXPECT_TRUE(WaitFor([&] { return program_->Game().TitleText() == "ORVELIA霜林紀元 - 一服 晨霜"; }))
      << program_->Game().TitleText();
}

TEST_F(Pages, TheScriptBridgeHidesAndShowsTheCloseButton) {
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  ASSERT_TRUE(program_->Game().CloseButtonShown());
  const int paymentLeft = program_->Game().PaymentLeft();

  RunScript(GamePageView(), "document.getElementById('hide').click()");
  ASSERT_TRUE(WaitFor([&] { return !program_->Game().CloseButtonShown(); }));
  EXPECT_EQ(program_->Game().PaymentLeft(), paymentLeft + 31) << "the buttons close up";

  // Other names do nothing and raise nothing.
  EXPECT_EQ(RunScript(GamePageView(), "window.external.AddFavorite('x'); window.external.noSuchThing; 'ok'"),
            "ok");

  RunScript(GamePageView(), "document.getElementById('show').click()");
  ASSERT_TRUE(WaitFor([&] { return program_->Game().CloseButtonShown(); }));
  EXPECT_EQ(program_->Game().PaymentLeft(), paymentLeft);
}

// A frame of another site on the game page (an advertisement, say) reaches neither window.external
// nor the window's message handler: only the top page may hide the close button.
TEST_F(Pages, AFrameOfAnotherSiteCannotHideTheCloseButton) {
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  ASSERT_TRUE(program_->Game().CloseButtonShown());
  const std::string frameScript =
      "<script>var tried = [];"
      "try { window.external.hideCloseBtn(); tried.push('external'); } catch (e) {}"
      "try { webkit.messageHandlers.sljy.postMessage('hideCloseBtn'); tried.push('handler'); } catch (e) {}"
      "parent.postMessage('tried:' + tried.join(','), '*');</script>";
  const gtk::GCharPtr html(g_uri_escape_string(frameScript.c_str(), nullptr, FALSE));
  // The community page's host: a site of its own, not the portal's.
  const gtk::GUriPtr community(g_uri_parse(gtk::Portal().community.c_str(), G_URI_FLAGS_NONE, nullptr));
  ASSERT_TRUE(community);
  const std::string frame = std::string("http://") + g_uri_get_host(community.get()) + "/_test/page?html=";
  const std::string addFrame = "var f = document.createElement('iframe'); f.src = '" + frame + html.get() +
                               "'; document.body.appendChild(f); 'ok'";
  RunScript(GamePageView(),
            "window.frameTried = '';"
            "addEventListener('message', function (e) { window.frameTried = String(e.data); }); 'ok'");
  RunScript(GamePageView(), addFrame);
  std::string tried;
  ASSERT_TRUE(WaitFor([&] {
    tried = RunScript(GamePageView(), "window.frameTried");
    return !tried.empty();
  }));
  // What the frame could call is in `tried`; a message it got through would arrive at once.
  EXPECT_FALSE(WaitFor([&] { return !program_->Game().CloseButtonShown(); }, 1500ms)) << tried;

  // The top page still can.
  RunScript(GamePageView(), "window.external.hideCloseBtn(); 'ok'");
  EXPECT_TRUE(WaitFor([&] { return !program_->Game().CloseButtonShown(); }));
  RunScript(GamePageView(), "window.external.showCloseBtn(); 'ok'");
  EXPECT_TRUE(WaitFor([&] { return program_->Game().CloseButtonShown(); }));
}

// The game page may go to any web page, but window.external is the portal's pages' alone: a page of
// another host at the top of the game window cannot hide the close button.
TEST_F(Pages, OnlyAPageOfThePortalGetsTheScriptBridge) {
  const gtk::GUriPtr community(g_uri_parse(gtk::Portal().community.c_str(), G_URI_FLAGS_NONE, nullptr));
  ASSERT_TRUE(community);
  const std::string foreign = std::string("http://") + g_uri_get_host(community.get()) + "/_test/page?html=" +
                              gtk::GCharPtr(g_uri_escape_string("<p>elsewhere</p>", nullptr, FALSE)).get();
  program_->HandOff(foreign);
  ASSERT_TRUE(WaitForPage(GamePageView(), "/_test/page"));
  EXPECT_EQ(
      RunScript(GamePageView(), "try { window.external.hideCloseBtn(); 'called' } catch (e) { 'refused' }"),
      "refused");
  EXPECT_FALSE(WaitFor([&] { return !program_->Game().CloseButtonShown(); }, 1500ms));

  // Back on the portal's game page the bridge is there again.
  Loads loads(GamePageView());
  RunScript(GamePageView(), "location.href = '" + GamePage() + "'; 'ok'");
  ASSERT_TRUE(loads.WaitFor("/playgame_ddd/91"));
  RunScript(GamePageView(), "window.external.hideCloseBtn(); 'ok'");
  EXPECT_TRUE(WaitFor([&] { return !program_->Game().CloseButtonShown(); }));
}

TEST_F(Pages, TheLauncherPageHasNoMarginsAndTheGamePageDoesNotScroll) {
  // The demo's pages set a 24 px margin and the game page is taller than the window.
  EXPECT_EQ(RunScript(LauncherView(),
                      "var s = getComputedStyle(document.body);"
                      "[s.marginTop, s.marginLeft, s.marginBottom, s.marginRight].join(' ')"),
            "0px 0px 0px 0px");
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  EXPECT_EQ(RunScript(GamePageView(),
                      "getComputedStyle(document.documentElement).overflow + ' ' +"
                      "getComputedStyle(document.body).overflow"),
            "hidden hidden");
  EXPECT_EQ(RunScript(GamePageView(), "String(document.documentElement.scrollHeight > innerHeight)"), "true");
  EXPECT_EQ(RunScript(GamePageView(), "String(innerWidth - document.documentElement.clientWidth)"), "0")
      << "no vertical scroll bar";
}

TEST_F(Pages, ThePurgeKeepsTheLoginCookieAndDropsTheCachedFiles) {
  ASSERT_TRUE(LogIn()) << "logged in";

  const auto visitHome = [&] {
    const std::size_t before = PortalLog().size();
    Loads loads(LauncherView());
    program_->Launcher().GoHome();
    EXPECT_TRUE(loads.WaitFor("/mini/index/91"));
    EXPECT_EQ(CountServed(PortalLog(), "/mini/index/91", before), 1u);
    return before;
  };
  std::size_t before = visitHome();
  ASSERT_EQ(CountServed(PortalLog(), "/static/portal.css", before), 0u)
      << "the style sheet comes from the cache";
  // WebKit writes a record a while after its load, and one written after the purge outlives it: the
  // purge comes once the style sheet's record is on the disk.
  const std::string styleSheet = Www() + "/static/portal.css";
  ASSERT_TRUE(WaitFor([&] { return CachedRecordsOf(styleSheet) > 0; }))
      << "the style sheet's record is written";

  bool purged = false;
  program_->Purge([&] { purged = true; });
  ASSERT_TRUE(WaitFor([&] { return purged; }));
  EXPECT_EQ(CachedRecordsOf(styleSheet), 0u) << "the style sheet's record is gone";

  before = visitHome();
  const auto log = PortalLog();
  EXPECT_EQ(CountServed(log, "/static/portal.css", before), 1u) << "the cache was emptied";
  for (std::size_t i = before; i < log.size(); ++i)
    EXPECT_NE(log[i].cookie.find("demo_login="), std::string::npos) << log[i].path << ": still logged in";
}

TEST_F(Pages, QuestionsAreModalWithTheirCaptionAndOkAsDefault) {
  struct Case {
    const char* what;
    std::function<void()> ask;
    const char* text;
  };
  const Case cases[] = {
      {"launcher quit", [&] { program_->Launcher().QuitCommand(); }, "此操作將退出游戲，是否繼續？"},
      {"launcher clear cache", [&] { program_->Launcher().ClearCacheCommand(); }, "確認清除游戲快取資料嗎？"},
      {"game refresh", [&] { program_->Game().Refresh(); }, "即將重新加載游戲，是否繼續？"},
      {"game clear cache", [&] { program_->Game().ClearCache(); }, "即將清理緩存，是否繼續？"},
      {"game close", [&] { program_->Game().CloseGame(); }, "您正在游戲中，確認退出？"},
  };
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  program_->Launcher().Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog dialog;
    AnswerNextDialog(GTK_RESPONSE_CANCEL, &dialog);
    c.ask();
    ASSERT_TRUE(dialog.seen);
    EXPECT_EQ(dialog.caption, "提示");
    EXPECT_EQ(dialog.text, c.text);
    EXPECT_EQ(dialog.type, GTK_MESSAGE_INFO);
    EXPECT_TRUE(dialog.okIsDefault);
  }
  EXPECT_FALSE(quit_) << "Cancel changes nothing";
  EXPECT_TRUE(program_->Game().Visible());

  Dialog close;
  AnswerNextDialog(GTK_RESPONSE_OK, &close);
  Loads launcherLoads(LauncherView());
  Loads gameLoads(GamePageView());
  program_->Game().CloseGame();
  EXPECT_FALSE(program_->Game().Visible());
  EXPECT_TRUE(LauncherShown());
  EXPECT_TRUE(launcherLoads.WaitFor("/mini/index/91"));
  EXPECT_TRUE(gameLoads.WaitFor("about:blank"));

  Dialog quit;
  AnswerNextDialog(GTK_RESPONSE_OK, &quit);
  program_->Launcher().QuitCommand();
  EXPECT_TRUE(quit_);
}

TEST_F(Pages, TheLaunchersButtonsRunTheirCommands) {
  // Back home after moving through the portal.
  const std::size_t before = PortalLog().size();
  Loads loggedOut(LauncherView());
  RunScript(LauncherView(), "location.href = '/mini/logout/91?from=test'");
  ASSERT_TRUE(loggedOut.WaitFor("/mini/index/91"));
  EXPECT_EQ(CountServed(PortalLog(), "/mini/logout/91?from=test", before), 1u);
  RunScript(LauncherView(), "location.href = '/payment'");
  ASSERT_TRUE(WaitForPage(LauncherView(), "/payment"));
  Loads backHome(LauncherView());
  program_->Launcher().Button("HomeButton")->Click();
  EXPECT_TRUE(backHome.WaitFor("/mini/index/91"));
}

// The web processes this test program runs now: one for each page that has one.
std::size_t WebProcesses() {
  std::size_t count = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    std::ifstream stat(it->path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const std::size_t close = line.rfind(')');
    const std::size_t open = line.find('(');
    if (open == std::string::npos || close == std::string::npos) continue;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) != 1 || parent != getpid()) continue;
    if (line.compare(open + 1, close - open - 1, "WebKitWebProces") == 0) ++count;
  }
  return count;
}

// While the game plays, the hidden launcher's page costs nothing: its process ends, and the home page
// comes back, still logged in, when the player leaves the game.
TEST_F(Pages, TheHiddenLaunchersPageEndsWhileTheGamePlaysAndComesBackLoggedIn) {
  ASSERT_TRUE(LogIn()) << "logged in";
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  EXPECT_TRUE(WaitFor([&] { return program_->Launcher().PageResting() && WebProcesses() == 1; }))
      << WebProcesses() << " web processes";
  WaitFor([] { return false; }, 1s);
  EXPECT_TRUE(program_->Launcher().PageResting()) << "not loaded again behind the player's back";
  EXPECT_EQ(WebProcesses(), 1u);
  // The game's title stays the game page's: the launcher's page ending says nothing to it.
  EXPECT_EQ(program_->Game().TitleText(), "ORVELIA霜林紀元 - 一服 晨霜");

  Dialog close;
  AnswerNextDialog(GTK_RESPONSE_OK, &close);
  const std::size_t before = PortalLog().size();
  program_->Game().CloseGame();
  EXPECT_TRUE(LauncherShown());
  ASSERT_TRUE(WaitForPage(LauncherView(), "/mini/index/91"));
  EXPECT_FALSE(program_->Launcher().PageResting());
  const std::vector<Served> log = PortalLog();
  EXPECT_EQ(CountServed(log, "/mini/index/91", before), 1u) << "the home page, once";
  for (std::size_t i = before; i < log.size(); ++i) {
    if (log[i].path.find("/mini/index/91") != std::string::npos) {
      EXPECT_NE(log[i].cookie.find("demo_login="), std::string::npos) << "still logged in";
    }
  }
}

// A window the launcher's page opened shares its process: the page stays while the window is open.
TEST_F(Pages, TheLaunchersPageStaysWhileAWindowItOpenedIsOpen) {
  RunScript(LauncherView(), "window.open('/events'); 'ok'");
  const gtk::PageWindows& opened = program_->Launcher().OpenedWindows();
  ASSERT_TRUE(WaitFor([&] { return opened.Windows().size() == 1; }));
  ASSERT_TRUE(WaitForPage(opened.PageOf(opened.Windows().front()), "/events"));
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  WaitFor([] { return false; }, 1s);
  EXPECT_FALSE(program_->Launcher().PageResting());
  EXPECT_EQ(RunScript(opened.PageOf(opened.Windows().front()), "location.pathname"), "/events");
}

// The engine process behind a page may end (a crash, no memory, a kill): each window's page comes back
// at once; ended again within a minute, the program's own message offers to load it again.
TEST_F(Pages, APageWhoseProcessEndsComesBackAndASecondEndOffersToLoadItAgain) {
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  const auto bodyText = [](WebKitWebView* view) {
    return RunScript(view, "document.body ? document.body.innerText : ''");
  };
  const struct {
    const char* window;
    WebKitWebView* view;
    std::string page;
  } cases[] = {{"launcher", LauncherView(), "/mini/index/91"},
               {"game window", GamePageView(), "/playgame_ddd/91"}};
  for (const auto& c : cases) {
    // The launcher's page has a process while the launcher shows.
    if (c.view == LauncherView()) {
      program_->Launcher().Show();
      ASSERT_TRUE(WaitForPage(LauncherView(), c.page));
    }
    Loads again(c.view);
    webkit_web_view_terminate_web_process(c.view);
    ASSERT_TRUE(again.WaitFor(c.page)) << c.window << ": loaded again at once";
    EXPECT_EQ(bodyText(c.view).find(core::texts::kPageStopped.utf8), std::string::npos) << c.window;

    webkit_web_view_terminate_web_process(c.view);
    EXPECT_TRUE(WaitFor([&] {
      return !webkit_web_view_is_loading(c.view) &&
             bodyText(c.view).find(core::texts::kPageStopped.utf8) != std::string::npos;
    })) << c.window
        << ": ended again within the minute, the message instead";

    Loads back(c.view);
    RunScript(c.view, "document.getElementById('load-again').click(); 'ok'");
    EXPECT_TRUE(back.WaitFor(c.page)) << c.window << ": the message's button loads the page again";
    EXPECT_EQ(bodyText(c.view).find(core::texts::kPageStopped.utf8), std::string::npos) << c.window;
  }
}

// The windows the game page opens, as a real game uses them: the portal's payment page in a window of
// the program, logged in, which reports the purchase back to the game and closes itself.
TEST_F(Pages, ThePaymentPageOpensInAWindowOfTheProgramLoggedInAndReportsBack) {
  ASSERT_TRUE(LogIn()) << "logged in";
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  const gtk::PageWindows& opened = program_->Game().OpenedWindows();
  ASSERT_TRUE(opened.Windows().empty());

  RunScript(GamePageView(), "document.getElementById('pay').click(); 'ok'");
  ASSERT_TRUE(WaitFor([&] { return opened.Windows().size() == 1; })) << "window.open gave no window";
  GtkWindow* payment = opened.Windows().front();
  WebKitWebView* page = opened.PageOf(payment);
  ASSERT_TRUE(WaitForPage(page, "/payment?game_id=91"));
  EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_visible(GTK_WIDGET(payment)); }));
  EXPECT_TRUE(WaitFor([&] { return std::string(gtk_window_get_title(payment)) == "儲值中心"; }))
      << gtk_window_get_title(payment);
  EXPECT_EQ(gtk_window_get_transient_for(payment), program_->Game().Window());
  // The size the page asked for (width=520,height=360), centred on the game window's monitor.
  const core::Bounds place =
      core::PageWindowPlacement(gtk::MonitorWorkArea(GTK_WIDGET(program_->Game().Window())), 520, 360);
  EXPECT_TRUE(WaitFor([&] {
    int width = 0, height = 0, left = 0, top = 0;
    gtk_window_get_size(payment, &width, &height);
    gtk_window_get_position(payment, &left, &top);
    return width == place.width && height == place.height && left == place.left && top == place.top;
  }));
  // The player's session: the portal greets them by the login cookie.
  EXPECT_NE(RunScript(page, "document.getElementById('greeting').textContent").find("旅人"),
            std::string::npos);
  // window.opener is the game page, as in a browser.
  EXPECT_EQ(RunScript(page, "window.opener ? window.opener.location.pathname : 'none'"), "/playgame_ddd/91");
  EXPECT_EQ(RunScript(page, "getComputedStyle(document.documentElement).overflow"), "visible")
      << "not the game page's style: the payment page scrolls";

  // The purchase: postMessage to the game page, then window.close().
  RunScript(page, "document.getElementById('buy').click(); 'ok'");
  EXPECT_TRUE(WaitFor([&] { return opened.Windows().empty(); })) << "closed by its page";
  EXPECT_TRUE(WaitFor([&] {
    return RunScript(GamePageView(), "document.getElementById('points').textContent") == "已儲值 100 點";
  }));
}

// Every window a page asks for, by the one rule: the portal's pages (and a blank one) in a window of
// the program, other hosts' pages in the default browser, anything else nowhere.
TEST_F(Pages, EachWindowAPageAsksForGoesWhereTheRuleSays) {
  const std::string record = RecordDefaultBrowser();
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  const gtk::PageWindows& opened = program_->Game().OpenedWindows();
  const std::string outside = gtk::Portal().community;
  enum class Where { Window, Browser, Nowhere };
  struct Case {
    const char* what;
    std::string script;
    Where where;
    std::string address;  // the window's page, or the page the default browser was asked for
  };
  const Case cases[] = {
      {"events link", "document.getElementById('events').click()", Where::Window, Www() + "/events"},
      {"service page on the bare domain", "window.open('http://" + gtk::Portal().domain + "/service/online')",
       Where::Window, "/service/online"},
      {"a blank window", "window.open('', 'blank')", Where::Window, "about:blank"},
      {"outside link", "document.getElementById('outside').click()", Where::Browser, outside},
      {"another host over https", "window.open('https://social.example/x?y=1')", Where::Browser,
       "https://social.example/x?y=1"},
      {"a local file", "window.open('file:///etc/passwd')", Where::Nowhere, ""},
      {"a data page", "window.open('data:text/html,<b>x</b>')", Where::Nowhere, ""},
      {"a custom scheme", "window.open('weixin://pay?x=1')", Where::Nowhere, ""},
      {"an about page", "window.open('about:config')", Where::Nowhere, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t browsed = OpenedInDefaultBrowser(record).size();
    RunScript(GamePageView(), c.script + "; 'ok'");
    switch (c.where) {
      case Where::Window: {
        ASSERT_TRUE(WaitFor([&] { return opened.Windows().size() == 1; }));
        WebKitWebView* page = opened.PageOf(opened.Windows().front());
        EXPECT_TRUE(WaitForPage(page, c.address));
        break;
      }
      case Where::Browser:
        EXPECT_TRUE(WaitFor([&] { return OpenedInDefaultBrowser(record).size() > browsed; }, 10s));
        if (OpenedInDefaultBrowser(record).size() > browsed) {
          EXPECT_EQ(OpenedInDefaultBrowser(record).back(), c.address);
        }
        EXPECT_TRUE(opened.Windows().empty());
        break;
      case Where::Nowhere:
        WaitFor([] { return false; }, 1s);
        EXPECT_TRUE(opened.Windows().empty());
        EXPECT_EQ(OpenedInDefaultBrowser(record).size(), browsed);
        break;
    }
    // The next case starts without windows: the player closes this one.
    for (GtkWindow* window : opened.Windows()) {
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window))));
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
    EXPECT_TRUE(WaitFor([&] { return opened.Windows().empty(); })) << "closed by the player";
  }
  EXPECT_EQ(std::string(webkit_web_view_get_uri(GamePageView())), GamePage()) << "the game page stays";
}

// The windows the game opened go into the tray with it, come back with it and end with the game.
TEST_F(Pages, OpenedWindowsFollowTheGameIntoTheTrayAndEndWithIt) {
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  ASSERT_TRUE(WaitFor([&] { return program_->TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  const gtk::PageWindows& opened = program_->Game().OpenedWindows();
  RunScript(GamePageView(), "document.getElementById('events').click(); 'ok'");
  ASSERT_TRUE(WaitFor([&] { return opened.Windows().size() == 1; }));
  GtkWindow* events = opened.Windows().front();
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_visible(GTK_WIDGET(events)); }));

  program_->Game().BossKey();
  ASSERT_FALSE(program_->Game().Visible());
  EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(events))) << "hidden with the game";
  EXPECT_TRUE(webkit_web_view_get_is_muted(opened.PageOf(events)));
  program_->Game().RestoreFromTray();
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(events))) << "back with the game";
  EXPECT_FALSE(webkit_web_view_get_is_muted(opened.PageOf(events)));

  Dialog close;
  AnswerNextDialog(GTK_RESPONSE_OK, &close);
  program_->Game().CloseGame();
  EXPECT_TRUE(opened.Windows().empty()) << "ended with the game";
}

// The launcher's page opens windows by the same rule, and the play page, asked for in a window or
// reached in one, still goes to the game window.
TEST_F(Pages, TheLaunchersWindowsFollowTheRuleAndThePlayPageStillGoesToTheGame) {
  const gtk::PageWindows& opened = program_->Launcher().OpenedWindows();
  RunScript(LauncherView(), "window.open('/mini/play/91'); 'ok'");
  EXPECT_TRUE(WaitForPage(GamePageView(), "/mini/play/91"));
  EXPECT_TRUE(opened.Windows().empty());

  program_->Game().Hide();
  program_->Launcher().Show();
  ASSERT_TRUE(WaitForPage(LauncherView(), "/mini/index/91"));
  RunScript(LauncherView(), "window.open('/events'); 'ok'");
  ASSERT_TRUE(WaitFor([&] { return opened.Windows().size() == 1; }));
  WebKitWebView* events = opened.PageOf(opened.Windows().front());
  ASSERT_TRUE(WaitForPage(events, "/events"));
  EXPECT_EQ(gtk_window_get_transient_for(opened.Windows().front()), program_->Launcher().Window());
  RunScript(events, "location.href = '/playgame_ddd/91?server=2'; 'ok'");
  EXPECT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91?server=2")) << "handed to the game window";
  EXPECT_TRUE(program_->Game().Visible());
  EXPECT_EQ(std::string(webkit_web_view_get_uri(events)), Www() + "/events") << "the window keeps its page";
}

// The game page's patch link: the file is saved where the player's downloads go, whole.
TEST_F(Pages, ThePatchIsSavedToTheDownloadsFolder) {
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  struct Saved {
    std::string destination;
    bool finished = false;
  } saved;
  gtk::SignalConnection started(
      program_->Context(),
      g_signal_connect(program_->Context(), "download-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                         g_signal_connect(download, "finished",
                                          G_CALLBACK(+[](WebKitDownload* download, gpointer data) {
                                            auto* saved = static_cast<Saved*>(data);
                                            const char* where = webkit_download_get_destination(download);
                                            saved->destination = where ? where : "";
                                            saved->finished = true;
                                          }),
                                          data);
                       }),
                       &saved));
  RunScript(GamePageView(), "document.getElementById('patch').click(); 'ok'");
  ASSERT_TRUE(WaitFor([&] { return saved.finished; }));
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const gtk::GCharPtr expected(
      g_build_filename(downloads ? downloads : g_get_home_dir(), "orvelia-patch-1.0.1.zip", nullptr));
  // A file URI in this version of the interface, a path in later ones.
  const gtk::GCharPtr path(saved.destination.rfind('/', 0) == 0
                               ? g_strdup(saved.destination.c_str())
                               : g_filename_from_uri(saved.destination.c_str(), nullptr, nullptr));
  ASSERT_TRUE(path) << saved.destination;
  EXPECT_STREQ(path.get(), expected.get());
  std::ifstream file(path.get(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes.substr(0, 2), "PK") << "a whole zip";
  EXPECT_NE(bytes.find("README.txt"), std::string::npos);
  EXPECT_EQ(std::string(webkit_web_view_get_uri(GamePageView())), GamePage()) << "the game page stays";
}

// The game's music starts as its page loads, as in the Windows build's control; it stops while the game
// is in the tray and comes back with it. The launcher's page keeps the engine's rule: no sound before a
// click.
TEST_F(Pages, TheGamesMusicIsHeardStopsInTheTrayAndComesBack) {
  ASSERT_GE(LoudestSample(100ms), 0) << "no sound server (tools/lib/sound-server)";
  StandInTrayHost host;
  ASSERT_TRUE(host.Ready());
  program_->HandOff(GamePage());
  ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
  std::string state;
  EXPECT_TRUE(WaitFor([&] {
    state = RunScript(GamePageView(), "window.musicState");
    return state != "waiting";
  }));
  EXPECT_EQ(state, "playing");
  // "playing" comes as the element starts; the engine's sound pipeline takes a moment to reach the server.
  const auto heard = [] { return WaitFor([] { return LoudestSample(500ms) > 1000; }, 15s); };
  EXPECT_TRUE(heard()) << "the music is heard";

  ASSERT_TRUE(WaitFor([&] { return program_->TrayIcon().FindHost() == gtk::TrayHost::StatusNotifier; }));
  program_->Game().BossKey();
  ASSERT_FALSE(program_->Game().Visible());
  WaitFor([] { return false; }, 500ms);  // what the sound server had taken already is played out
  EXPECT_LT(LoudestSample(), 50) << "silent in the tray";
  program_->Game().RestoreFromTray();
  EXPECT_TRUE(heard()) << "heard again with the game";

  const std::string music =
      "<audio id='music' src='/static/music.wav' autoplay loop></audio><script>window.musicState = 'waiting';"
      "document.getElementById('music').play().then(function () { window.musicState = 'playing'; },"
      "function (e) { window.musicState = 'refused: ' + e.name; });</script>";
  Loads loads(LauncherView());
  webkit_web_view_load_uri(
      LauncherView(),
      (Www() + "/_test/page?html=" + gtk::GCharPtr(g_uri_escape_string(music.c_str(), nullptr, FALSE)).get())
          .c_str());
  ASSERT_TRUE(loads.WaitFor("/_test/page"));
  EXPECT_TRUE(WaitFor([&] {
    state = RunScript(LauncherView(), "window.musicState");
    return state != "waiting";
  }));
  EXPECT_EQ(state, "refused: NotAllowedError") << "the launcher's page waits for a click";
}

// The page's own full screen (its button's requestFullscreen()) is the game window's: no title bar, the
// whole monitor, as F11; leaving it returns to the state before, and F11 stays in step. On a desktop
// with a window manager, as players have.
class PageFullScreen : public Pages {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WaitForWindowManager());
    Pages::SetUp();
    program_->HandOff(GamePage());
    ASSERT_TRUE(WaitForPage(GamePageView(), "/playgame_ddd/91"));
    ASSERT_TRUE(WaitFor([&] { return Maximised(); }));
  }

  gtk::GameWindow& Game() { return program_->Game(); }
  bool DesktopFullScreen() { return Game().DesktopState() & GDK_WINDOW_STATE_FULLSCREEN; }
  bool Maximised() { return Game().DesktopState() & GDK_WINDOW_STATE_MAXIMIZED; }
  bool PageIsFullScreen() {
    return RunScript(GamePageView(), "String(!!document.fullscreenElement)") == "true";
  }
  // The page's button; a refusal shows in window.fullScreenRefused.
  void PageButton() {
    RunScript(GamePageView(),
              "window.fullScreenRefused = false;"
              "document.onfullscreenerror = function () { window.fullScreenRefused = true; };"
              "document.getElementById('fullscreen').click(); 'ok'");
  }
  std::string Refused() { return RunScript(GamePageView(), "String(window.fullScreenRefused)"); }
  void PageLeaves() { RunScript(GamePageView(), "document.exitFullscreen(); 'ok'"); }
  bool CoversTheMonitor() {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor =
        gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(Game().Window())));
    GdkRectangle whole{};
    gdk_monitor_get_geometry(monitor, &whole);
    int width = 0, height = 0;
    gtk_window_get_size(Game().Window(), &width, &height);
    return width == whole.width && height == whole.height;
  }

  Companion openbox_{{"openbox", "--sm-disable"}};
};

TEST_F(PageFullScreen, ThePagesFullScreenIsTheWindowsAndLeavesToTheStateBefore) {
  PageButton();
  EXPECT_TRUE(WaitFor([&] { return Game().PageFullScreen() && DesktopFullScreen() && CoversTheMonitor(); }))
      << Refused();
  EXPECT_FALSE(Game().TitleBarShown());
  EXPECT_TRUE(PageIsFullScreen());
  EXPECT_EQ(RunScript(GamePageView(), "String(innerHeight)"), std::to_string(gdk_screen_height()))
      << "the page has the whole monitor, no title bar above it";

  PageLeaves();
  EXPECT_TRUE(WaitFor([&] {
    return !Game().PageFullScreen() && !PageIsFullScreen() && !DesktopFullScreen() && Maximised();
  }));
  EXPECT_TRUE(Game().TitleBarShown());

  // F11 while the page is full screen leaves the page's full screen too.
  PageButton();
  ASSERT_TRUE(WaitFor([&] { return Game().PageFullScreen() && DesktopFullScreen(); })) << Refused();
  Game().ToggleFullScreen();
  EXPECT_TRUE(WaitFor([&] { return !Game().PageFullScreen() && !PageIsFullScreen(); }));
  EXPECT_TRUE(WaitFor([&] { return !DesktopFullScreen() && Maximised(); }));
  EXPECT_TRUE(Game().TitleBarShown());

  // In F11's full screen already, the page's comes and goes and F11's stays.
  Game().ToggleFullScreen();
  ASSERT_TRUE(WaitFor([&] { return DesktopFullScreen(); }));
  ASSERT_FALSE(Game().TitleBarShown());
  PageButton();
  ASSERT_TRUE(WaitFor([&] { return Game().PageFullScreen(); })) << Refused();
  PageLeaves();
  ASSERT_TRUE(WaitFor([&] { return !Game().PageFullScreen() && !PageIsFullScreen(); }));
  WaitFor([] { return false; }, 500ms);
  EXPECT_TRUE(DesktopFullScreen());
  EXPECT_FALSE(Game().TitleBarShown());
  Game().ToggleFullScreen();
  EXPECT_TRUE(WaitFor([&] { return !DesktopFullScreen() && Maximised(); })) << "F11 still in step";
  EXPECT_TRUE(Game().TitleBarShown());
}

TEST_F(PageFullScreen, TheLaunchersPageMayNotGoFullScreen) {
  Game().Hide();
  program_->Launcher().Show();
  RunScript(LauncherView(),
            "window.asked = 'waiting'; var root = document.documentElement;"
            "if (!root.requestFullscreen) window.asked = 'refused: no full screen here';"
            "else root.requestFullscreen().then(function () { window.asked = 'entered'; },"
            "  function (e) { window.asked = 'refused: ' + e.name; });"
            "'ok'");
  std::string asked;
  EXPECT_TRUE(WaitFor([&] {
    asked = RunScript(LauncherView(), "window.asked");
    return asked != "waiting";
  }));
  EXPECT_EQ(asked.rfind("refused", 0), 0u) << asked;
  WaitFor([] { return false; }, 500ms);
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(program_->Launcher().Window()));
  EXPECT_FALSE(surface && (gdk_window_get_state(surface) & GDK_WINDOW_STATE_FULLSCREEN));
}

}  // namespace

namespace {

using namespace test_support;

// No portal to be reached: the launcher shows the program's own short word, not the engine's English
// error page; every window gets the program's icon.
TEST(OwnWords, AnUnreachablePortalShowsTheProgramsOwnWordAndWindowsTheirIcon) {
  gtk::Program program(TestFolders());
  WebKitWebView* view = program.Launcher().Browser();
  // The portal goes away once the home page is up. Started over the home page's first load, the view
  // once answered every script after it with "Unsupported result type", and the page was never read.
  ASSERT_TRUE(WaitForPage(view, "/mini/index/91"));
  webkit_web_view_load_uri(view, ("http://unreachable." + gtk::Portal().domain + "/").c_str());
  EXPECT_TRUE(WaitFor([&] {
    return !webkit_web_view_is_loading(view) &&
           RunScript(view, "document.body ? document.body.innerText : ''").find("無法連線到遊戲平台") !=
               std::string::npos;
  }));
  GList* icons = gtk_window_get_default_icon_list();
  std::vector<int> sizes;
  for (GList* icon = icons; icon; icon = icon->next)
    sizes.push_back(gdk_pixbuf_get_width(GDK_PIXBUF(icon->data)));
  g_list_free(icons);
  EXPECT_EQ(sizes, (std::vector<int>{48, 128, 256})) << "the window icon at the sizes window lists ask for";
}

}  // namespace

}  // namespace sljy::gtk
