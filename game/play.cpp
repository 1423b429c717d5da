// The game's turn loop: one puzzle per turn until the caller quits or has solved the database
// in both passes, then the score and the question of another game.
#include "game/play.h"

#include <string>

#include "game/answers.h"
#include "game/puzzle.h"
#include "game/puzzle_database.h"
#include "game/puzzle_order.h"
#include "game/puzzle_screen.h"
#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/output/output.h"
#include "hostkit/output/viewer.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/util/counters.h"
#include "hostkit/util/strings.h"

namespace twinclue {
namespace {

using hostkit::PrintText;
using hostkit::Shared;

enum class GameEnd { kQuit, kCompleted };

// Turns until the caller presses Q or the pass control finds both passes done.
GameEnd PlayTurns(GameState& game) {
  while (true) {
    // Reopened every turn, so that the count on the screen follows the file.
    ReopenDatabase(game);
    if (!FindNextPuzzle(game)) return GameEnd::kCompleted;
    LoadPuzzle(game);
    // The commands show their screen and bring back the same puzzle, not counted as an answer.
    while (true) {
      ShowPuzzleAndReadGuess(game);
      if (game.Guess == "Q") return GameEnd::kQuit;
      if (game.Guess == "H") {
        ShowInstructions();
      } else if (game.Guess == "S") {
        hostkit::ShowScoreList();
      } else {
        break;
      }
    }
    PrintText("");
    Shared().CentreNextLine = 1;
    if (IsRightAnswer(game)) {
      AnswerRight(game);
    } else {
      AnswerWrong(game);
    }
    PrintText("");
    hostkit::PauseForKey();
    game.AttemptedCount = hostkit::util::AddSaturating(game.AttemptedCount, 1);
  }
}

// The screen after the second pass of the whole database.
void ShowCompletion() {
  hostkit::ClearScreen();
  for (int row = 1; row <= 11; ++row) PrintText("");
  Shared().CentreNextLine = 1;
  // Blinking yellow.
  hostkit::SetColour(30, 0);
  PrintText("Congratulations, you've completed the database!");
  PrintText("");
}

}  // namespace

void PlayPuzzles(GameState& game) {
  while (true) {
    game.AttemptedCount = 0;
    game.CorrectCount = 0;
    game.Score = 0;
    const GameEnd end = PlayTurns(game);
    if (end == GameEnd::kCompleted) ShowCompletion();
    QuitGame(game);
    // After Q the next game goes on with the puzzle that was on the screen. After the whole
    // database there is nothing left of this run to go on with: the next game starts a new run,
    // first pass and a new order.
    if (end == GameEnd::kCompleted) StartNewRun(game);
  }
}

void QuitGame(GameState& game) {
  auto& shared = Shared();
  shared.ExtraScoreValue1 = hostkit::util::SignedNumberText(game.CorrectCount);
  shared.ExtraScoreValue2 = hostkit::util::SignedNumberText(game.AttemptedCount);
  shared.CallerScore = game.Score;
  hostkit::RecordGameScore();
  shared.CentreNextLine = 1;
  shared.HighlightNextLine = 1;
  shared.InputMaxLength = 1;
  hostkit::SetColour(15, 0);
  std::string answer;
  hostkit::InputLine("Do you want to play again (Y/n) ", answer);
  if (answer == "N") hostkit::EndCall();
}

void ShowInstructions() {
  hostkit::ViewFileToEnd(Shared().GameBaseName + ".HLP");
}

}  // namespace twinclue
