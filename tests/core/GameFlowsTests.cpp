/*
 * Runs the flows that move the player between launcher and game against a shell that performs
 * nothing and keeps a list of the steps asked for. One shell implements the step interfaces of the
 * three flows, so each test calls its flow and compares the whole list. A missing, extra or
 * swapped step therefore fails. The answers the shell gives are set before the flow runs.
 */
#include "core/GameFlows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sljy::core {

namespace {

// A shell that writes down each step it is asked for, in order.
class RecordingShell final : public HandOffSteps<std::string>, public LeaveGameSteps, public BossKeySteps {
 public:
  std::vector<std::string> steps;
  bool answer = true;
  bool onScreen = true;

  void ShowGameOverWorkArea() override { steps.push_back("show game over the work area"); }
  void OpenInGame(const std::string& address) override { steps.push_back("open " + address); }
  void HideLauncher() override { steps.push_back("hide launcher"); }
  void GameStarted() override { steps.push_back("game started"); }

  // The question is noted before the answer is given, so the list shows it even when the player
  // declines.
  bool Confirmed(const Text& question) override {
    steps.push_back(std::string("ask ") + question.utf8);
    return answer;
  }
  void HideGame() override { steps.push_back("hide game"); }
  void EndGamePage() override { steps.push_back("end game page"); }
  void GameEnded() override { steps.push_back("game ended"); }
  void ShowLauncherHome() override { steps.push_back("show launcher home"); }

  // A query and not a step: it leaves no entry, which is why the boss key's expected list has a
  // single one.
  bool GameOnScreen() const override { return onScreen; }
  void HideGameToTray() override { steps.push_back("to tray"); }
  void RestoreGameFromTray() override { steps.push_back("from tray"); }
};

using Steps = std::vector<std::string>;

}  // namespace

TEST(GameFlows, TheHandOffShowsTheGameBeforeTheLauncherGoes) {
  RecordingShell shell;
  HandOffToGame<std::string>(shell, "http://www.brindle.example/mini/play/91");
  // The launcher is hidden after the address is opened, so a window of the program is asked for
  // before the other goes.
  EXPECT_EQ(shell.steps,
            (Steps{"show game over the work area", "open http://www.brindle.example/mini/play/91",
                   "hide launcher", "game started"}));
}

TEST(GameFlows, LeavingTheGameAsksFirstAndEndsThePageBeforeTheLauncherComesBack) {
  const std::string ask = std::string("ask ") + texts::kConfirmLeaveGame.utf8;
  RecordingShell yes;
  LeaveGame(yes);
  EXPECT_EQ(yes.steps, (Steps{ask, "hide game", "end game page", "game ended", "show launcher home"}));

  RecordingShell no;
  no.answer = false;
  LeaveGame(no);
  // A refusal stops the flow after the question: the game is neither hidden nor ended.
  EXPECT_EQ(no.steps, Steps{ask});
}

TEST(GameFlows, TheBossKeyFollowsWhatThePlayerSees) {
  for (const bool onScreen : {true, false}) {
    RecordingShell shell;
    shell.onScreen = onScreen;
    PressBossKey(shell);
    EXPECT_EQ(shell.steps, Steps{onScreen ? "to tray" : "from tray"}) << "on screen: " << onScreen;
  }
}

}  // namespace sljy::core
