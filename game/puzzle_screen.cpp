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

using hostkit::PrintText;
using hostkit::SetColour;
using hostkit::Shared;
using hostkit::util::NumberText;
using hostkit::util::SignedNumberText;

// One centred row in a colour.
void PrintCentred(int16_t foreground, const std::string& text) {
  Shared().CentreNextLine = 1;
  SetColour(foreground, 0);
  PrintText(text);
}

}  // namespace

void ShowPuzzleAndReadGuess(GameState& game, const GameOptions& options) {
  auto& shared = Shared();
  hostkit::ClearScreen();
  shared.SpacedCapsNextLine = 1;
  PrintCentred(15, shared.GameTitle);
  PrintCentred(15, shared.GameVersion);
  PrintText("");
  PrintCentred(9, "brought to you");
  PrintCentred(9, "by");
  PrintCentred(14, shared.BoardName);
  for (int row = 7; row <= 9; ++row) PrintText("");
  PrintScoreLine(game);
  PrintText("");
  shared.HighlightNextLine = 1;
  PrintCentred(14, "(" + NumberText(shared.MinutesLeft) +
                       " mins. left) Press (Q) to quit, (H) for help or (S) for scores.");
  PrintText("");
  shared.HighlightNextLine = 1;
  SetColour(15, 0);
  PrintText(shared.GameTitle + " (" + NumberText(CurrentRecord(game.queue)) + " out of" +
            SignedNumberText(game.puzzle_count) + "):");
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
  Shared().HighlightNextLine = 1;
  SetColour(13, 0);
  PrintText(line.label + ";");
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
  Shared().InputMaxLength = static_cast<int16_t>(row.input_length);
  SetColour(10, 0);
  hostkit::InputLine(row.prompt, game.guess);
}

}  // namespace twinclue
