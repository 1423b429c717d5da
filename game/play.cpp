// The game's turn loop: one puzzle per turn until the caller quits or has solved the database
// in both passes, then the score and the question of another game.
#include "game/play.h"

#include <string>

#include "game/answers.h"
#include "game/game_rules.h"
#include "game/league_hooks.h"
#include "game/puzzle.h"
#include "game/puzzle_database.h"
#include "game/puzzle_order.h"
#include "game/puzzle_rules.h"
#include "game/puzzle_screen.h"
#include "hostkit/call.h"
#include "hostkit/input/end_call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/output/output.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/util/strings.h"
#include "hostkit/viewer/viewer.h"

namespace twinclue {
namespace {

using hostkit::CurrentCall;
using hostkit::PrintText;

enum class GameEnd { kQuit, kCompleted };

// Turns until the caller presses Q or the pass control finds both passes done.
GameEnd PlayTurns(GameState& game, const GameOptions& options) {
  while (true) {
    // Reopened every turn, so that the count on the screen follows the file.
    ReopenDatabase(game);
    if (!FindNextPuzzle(game)) return GameEnd::kCompleted;
    LoadPuzzle(game);
    // The commands show their screen and bring back the same puzzle, not counted as an answer.
    while (true) {
      ShowPuzzleAndReadGuess(game, options);
      if (game.guess == kQuitCommand) return GameEnd::kQuit;
      if (game.guess == kHelpCommand) {
        ShowInstructions();
      } else if (game.guess == kScoresCommand) {
        hostkit::ShowScoreList();
        if (game.league.on) ShowLeaguePage(game.league, CurrentBoardView());
      } else {
        break;
      }
    }
    PrintText("");
    if (IsRightAnswer(game)) {
      AnswerRight(game);
    } else {
      AnswerWrong(game);
    }
    game.answer_uncounted = true;
    PrintText("");
    hostkit::PauseForKey();
    game.tally = CountAttempt(game.tally);
    game.answer_uncounted = false;
  }
}

// The game's result as the score table takes it.
void SetScoreValues(const GameState& game, int16_t attempted) {
  auto& call = CurrentCall();
  call.result.extra_values[0] = hostkit::util::SignedNumberText(game.tally.correct);
  call.result.extra_values[1] = hostkit::util::SignedNumberText(attempted);
  call.result.score = game.tally.score;
}

// The call ends in the middle of a game (the time ran out, the caller idled or hung up): the
// game is recorded as a quit records it, once at least one answer was judged, without the
// questions that follow a quit. An answer judged in the turn's pause counts.
void RecordUnfinishedGame(const GameState& game) {
  const int16_t attempted = AnswersToRecord(game.tally, game.answer_uncounted);
  if (attempted == 0) return;
  SetScoreValues(game, attempted);
  hostkit::RecordGameScoreAtEnd(LeagueRecordExtras(game.league));
}

// The screen after the second pass of the whole database.
void ShowCompletion() {
  hostkit::ClearScreen();
  for (int row = 1; row <= 11; ++row) PrintText("");
  // Blinking yellow.
  hostkit::SetColour(30, 0);
  PrintText("Congratulations, you've completed the database!", {.centre = true});
  PrintText("");
}

}  // namespace

void PlayPuzzles(GameState& game, const GameOptions& options) {
  while (true) {
    game.tally = GameTally{};
    game.answer_uncounted = false;
    // Until QuitGame records it, a call that ends without the caller keeps the game.
    hostkit::SetEndCallHook([&game] { RecordUnfinishedGame(game); });
    const GameEnd end = PlayTurns(game, options);
    if (end == GameEnd::kCompleted) ShowCompletion();
    QuitGame(game);
    // After Q the next game goes on with the puzzle that was on the screen. After the whole
    // database there is nothing left of this run to go on with: the next game starts a new run,
    // first pass and a new order.
    if (end == GameEnd::kCompleted) StartNewRun(game);
  }
}

void QuitGame(GameState& game) {
  // Recorded here; the call's end must not record it again. The score table has the game
  // before anything of the recording is printed.
  hostkit::SetEndCallHook(nullptr);
  SetScoreValues(game, game.tally.attempted);
  hostkit::RecordGameScore(LeagueRecordExtras(game.league));
  hostkit::SetColour(15, 0);
  std::string answer;
  hostkit::InputLine("Do you want to play again (Y/n) ", answer,
                     {.max_length = 1, .print = {.centre = true, .highlight = true}});
  if (answer == "N") hostkit::EndCall();
}

void ShowInstructions() {
  hostkit::ViewFileToEnd(CurrentCall().identity.base_name + ".HLP");
}

}  // namespace twinclue
