// Hi-Lo's rounds: a number from 1 to 100 to find in seven guesses, each answered "higher" or
// "lower"; a game is the rounds until the caller quits, recorded in the shared score table.
#include "hilo.h"

#include <charconv>
#include <string>

#include "hostkit/input/end_call.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/output/opening_screen.h"
#include "hostkit/output/output.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/viewer/viewer.h"
#include "kit_record.h"

namespace hilo {
namespace {

using hostkit::PrintText;

constexpr int kLowest = 1;
constexpr int kHighest = 100;
constexpr int kGuessesPerRound = 7;
constexpr const char* kHelpFile = "HILO.HLP";

struct Game {
  int score = 0;
  int won = 0;
  int rounds = 0;
};

// A number found with the first guess scores 70, with the seventh 10.
int PointsFor(int guesses) {
  return 10 * (kGuessesPerRound + 1 - guesses);
}

// What the caller typed at the guess prompt: a number in the round's range, a command, or
// something else (0).
int ParseGuess(const std::string& line) {
  int number = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
  if (error != std::errc() || end != line.data() + line.size()) return 0;
  return number >= kLowest && number <= kHighest ? number : 0;
}

void ShowHelp() {
  hostkit::ViewFileToEnd(kHelpFile);
}

// One round; false when the caller quit it, which leaves it uncounted.
bool PlayRound(Game& game, std::mt19937& random) {
  const int secret = std::uniform_int_distribution<int>(kLowest, kHighest)(random);
  int low = kLowest;
  int high = kHighest;
  hostkit::ClearScreen();
  hostkit::SetColour(14, 0);
  PrintText("Round " + std::to_string(game.rounds + 1) + "   Score: " + std::to_string(game.score));
  for (int guess = 1; guess <= kGuessesPerRound;) {
    hostkit::SetColour(15, 0);
    PrintText("");
    // The prompt carries the range, so that it survives the help and the score list.
    const std::string line = AskLine(
        "Guess " + std::to_string(guess) + " of " + std::to_string(kGuessesPerRound) + ", " +
            std::to_string(low) + " to " + std::to_string(high) + " (Q quits, H help, S scores): ",
        3);
    if (line == "Q") return false;
    if (line == "H") ShowHelp();
    if (line == "S") hostkit::ShowScoreList();
    if (line == "H" || line == "S") continue;
    const int number = ParseGuess(line);
    if (number == 0) {
      PrintText("@X0CA number from 1 to 100, please.");
    } else if (number == secret) {
      ++game.won;
      game.score += PointsFor(guess);
      PrintText("@X0ARight! @X0F" + std::to_string(PointsFor(guess)) + " points.");
      break;
    } else {
      // A guess outside the range left costs a guess and narrows nothing.
      if (number < secret && number >= low) low = number + 1;
      if (number > secret && number <= high) high = number - 1;
      PrintText(number < secret ? "@X0BHigher!" : "@X0DLower!");
      if (++guess > kGuessesPerRound)
        PrintText("@X0COut of guesses: @X0Fthe number was " + std::to_string(secret) + ".");
    }
  }
  ++game.rounds;
  PrintText("");
  hostkit::PauseForKey();
  return true;
}

}  // namespace

void PlayHiLo(std::mt19937& random) {
  hostkit::ShowOpeningScreen();
  if (AskOneKey("Do you want instructions (y/N) ") == "Y") ShowHelp();
  while (true) {
    Game game;
    // A call that ends without the caller's quit (time, idling, a hang-up) keeps the rounds
    // played so far.
    hostkit::SetEndCallHook([&game] {
      if (game.rounds == 0) return;
      SetGameResult(game.score, game.won, game.rounds);
      hostkit::RecordGameScoreAtEnd();
    });
    while (PlayRound(game, random)) {
    }
    hostkit::SetEndCallHook(nullptr);
    SetGameResult(game.score, game.won, game.rounds);
    hostkit::RecordGameScore();
    if (AskOneKey("Do you want to play again (Y/n) ") == "N") hostkit::EndCall();
  }
}

}  // namespace hilo
