// Drawing the puzzle screen and reading the caller's guess.
#include "game/puzzle_screen.h"

#include <string>

#include "game/game_rules.h"
#include "game/puzzle.h"
#include "hostkit/call.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/output.h"
#include "hostkit/util/strings.h"

namespace twinclue {
namespace {

using hostkit::CurrentCall;
using hostkit::PrintText;
using hostkit::SetColour;
using hostkit::util::NumberText;
using hostkit::util::SignedNumberText;

// One centred row in a colour.
void PrintCentred(int16_t foreground, const std::string& text, hostkit::PrintOptions options = {}) {
  options.centre = true;
  SetColour(foreground, 0);
  PrintText(text, options);
}

}  // namespace

void ShowPuzzleAndReadGuess(GameState& game, const GameOptions& options) {
  auto& call = CurrentCall();
  hostkit::ClearScreen();
  PrintCentred(15, call.identity.title, {.spaced_caps = true});
  PrintCentred(15, call.identity.version);
  PrintText("");
  PrintCentred(9, "brought to you");
  PrintCentred(9, "by");
  PrintCentred(14, call.caller.board_name);
  for (int row = 7; row <= 9; ++row) PrintText("");
  PrintScoreLine(game);
  PrintText("");
  PrintCentred(14,
               "(" + NumberText(call.time_rules.minutes_left) +
                   " mins. left) Press (Q) to quit, (H) for help or (S) for scores.",
               {.highlight = true});
  PrintText("");
  SetColour(15, 0);
  PrintText(call.identity.title + " (" + NumberText(CurrentRecord(game.queue)) + " out of" +
                SignedNumberText(game.puzzle_count) + "):",
            {.highlight = true});
  PrintText("");
  SetColour(15, 0);
  const std::string answer = ExpectedAnswer(game);
  if (options.hint && !answer.empty()) {
    PrintText("Hint: ;");
    // In the colour of the masked part it gives away.
    SetColour(11, 0);
    PrintText(answer.substr(0, 1));
  } else {
    PrintText("Hint:");
  }
  PrintText("");
  ReadGuess(game);
}

void PrintScoreLine(const GameState& game) {
  const ScoreLine line = ScoreLineOf(game.tally);
  SetColour(13, 0);
  PrintText(line.label + ";", {.highlight = true});
  SetColour(15, 0);
  PrintText(line.score);
}

void ReadGuess(GameState& game) {
  const PuzzleRow row = PuzzleRowOf(game.parts, game.queue.pass == Pass::kFirst);
  // The shown part in bright green, the masked one in bright cyan.
  SetColour(row.first_is_shown ? 10 : 11, 0);
  PrintText(row.first + ";");
  SetColour(11, 0);
  PrintText(row.second);
  SetColour(10, 0);
  hostkit::InputLine(row.prompt, game.guess, {.max_length = static_cast<int>(row.input_length)});
}

}  // namespace twinclue
