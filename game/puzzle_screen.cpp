// Drawing the puzzle screen and reading the caller's guess.
#include "game/puzzle_screen.h"

#include <string>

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
  PrintText(shared.GameTitle + " (" + NumberText(game.PuzzleOrder[game.PuzzlesLeft]) + " out of" +
            SignedNumberText(game.PuzzleCount) + "):");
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
  const std::string label = "(" + NumberText(game.CorrectCount) + " out of" +
                            SignedNumberText(game.AttemptedCount) + ") Your score is: ";
  const auto length = static_cast<double>(label.size() + SignedNumberText(game.Score).size());
  const int64_t blanks = hostkit::util::RoundHalfEven(39 - length / 2);
  Shared().HighlightNextLine = 1;
  SetColour(13, 0);
  PrintText(std::string(static_cast<size_t>(blanks > 0 ? blanks : 0), ' ') + label + ";");
  SetColour(15, 0);
  PrintText(NumberText(game.Score));
}

void ReadGuess(GameState& game) {
  auto& shared = Shared();
  std::string prompt;
  if (game.FirstPass == 1) {
    SetColour(10, 0);
    PrintText(game.LeftPart + ";");
    SetColour(11, 0);
    PrintText(game.HiddenPart);
    // Blanks as wide as the shown part put the typed answer under the stars.
    prompt.assign(game.LeftPart.size(), ' ');
  } else {
    SetColour(11, 0);
    PrintText(game.HiddenPart + ";");
    SetColour(11, 0);
    PrintText(game.RightPart);
  }
  shared.InputMaxLength = static_cast<int16_t>(game.HiddenPart.size());
  SetColour(10, 0);
  hostkit::InputLine(prompt, game.Guess);
}

}  // namespace twinclue
