// Whole calls of the game on the fake machine, played by a scripted caller: a remote ANSI call
// in a temporary folder that holds the puzzle database, the help file and the prompt-text file.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/entry.h"
#include "game/game_state.h"
#include "game/identity.h"
#include "hostkit/call.h"
#include "hostkit/input/error_trap.h"
#include "tests/support/fake_platform.h"
#include "tests/support/prompt_fixture.h"
#include "tests/support/screen.h"
#include "tests/support/scripted_caller.h"

namespace testing_support {

// A 27-byte database record: the text padded with blanks to 25 bytes, then CR LF.
inline std::string PuzzleRecord(std::string text) {
  text.resize(25, ' ');
  return text + "\r\n";
}

inline constexpr const char* kHelpText = "HOW TO PLAY: type the hidden half.";

class GameCall {
 public:
  // The database holds the records of these texts; an empty list writes no database.
  explicit GameCall(const std::vector<std::string>& puzzles,
                    std::string database_name = "TWINCLUE") {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) != nullptr) previous_dir_ = here;
    if (chdir(prompts_.dir().c_str()) != 0) std::abort();
    std::string bytes;
    for (const auto& text : puzzles) bytes += PuzzleRecord(text);
    if (!puzzles.empty()) WriteFile(database_name, bytes);
    WriteFile("TWINCLUE.HLP", std::string(kHelpText) + "\r\n");
    prompts_.SetLine(27, "Thanks for playing at @OPTEXT@!");
    prompts_.SetLine(29, "Your score for this game: @OPTEXT@");
    prompts_.SetLine(30, "Do you want to see the score list (Y/n) ");
    call_.MakeRemote(1);
    // Bells reach the caller, where a test can count them.
    call_.shared().SoundEnabled = 1;
    twinclue::SetGameIdentity();
    // The score table a sysop starts from.
    std::ifstream sample(TWINCLUE_SOURCE_DIR "/data/TWINCLUE.SCR", std::ios::binary);
    WriteFile("TWINCLUE.SCR", std::string(std::istreambuf_iterator<char>(sample), {}));
    auto& shared = call_.shared();
    shared.ScoreFilePath = "TWINCLUE.SCR";
    shared.LeaderFilePath = "TWINCLUE.LDR";
    shared.FileSharing = 1;
    shared.DefaultScoreRecord = "0,Line 2,0,0,,,1,,0,01-01-1980";
  }
  ~GameCall() {
    if (!previous_dir_.empty() && chdir(previous_dir_.c_str()) != 0) std::abort();
  }
  GameCall(const GameCall&) = delete;
  GameCall& operator=(const GameCall&) = delete;

  // Writes a file of the given bytes into the call's folder (the working directory).
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
  }

  // Plays the game after start-up under the trap, with the caller replying; the exit status.
  int Play(ScriptedCaller::Reply reply, twinclue::GameOptions options = {}) {
    caller_ = &ScriptedCaller::Install(call_, std::move(reply));
    return hostkit::RunCall([this, options] { twinclue::PlayTwinClue(game_, options); });
  }

  FakeCall& call() { return call_; }
  PromptFixture& prompts() { return prompts_; }
  ScriptedCaller& caller() { return *caller_; }
  twinclue::GameState& game() { return game_; }
  // Everything the caller received, as text.
  std::string sent() { return call_.line().sent(); }

 private:
  FakeCall call_;
  PromptFixture prompts_;
  std::string previous_dir_;
  twinclue::GameState game_;
  ScriptedCaller* caller_ = nullptr;
};

// What a prompt of the game asks, told from the row the caller's cursor stands on.
enum class Prompt { kInstructions, kGuess, kPlayAgain, kPause, kHelp, kScoreList };

inline Prompt PromptOn(const Screen& screen) {
  const std::string row = screen.Row(screen.CursorRow());
  if (row.find("Do you want instructions") != std::string::npos) return Prompt::kInstructions;
  if (row.find("Do you want to play again") != std::string::npos) return Prompt::kPlayAgain;
  if (row.find("see the score list") != std::string::npos) return Prompt::kScoreList;
  if (screen.Row(16).starts_with("Hint:") && screen.CursorRow() == 19) return Prompt::kGuess;
  if (screen.Row(24).find("=PgUp") != std::string::npos) return Prompt::kHelp;
  return Prompt::kPause;
}

// The record number of the puzzle on the screen (row 14, 'Twin Clues (n out of m):').
inline int RecordOnScreen(const Screen& screen) {
  const std::string row = screen.Row(14);
  const auto open = row.find('(');
  return open == std::string::npos ? 0 : std::atoi(row.c_str() + open + 1);
}

// A player of whole games: no instructions, guesses from a function of the screen, the given
// answers to the play-again question (then "N"), any key at every pause. look, when set, sees
// the screen at every prompt before the reply.
struct Player {
  std::function<std::string(const Screen&)> guess;
  std::vector<std::string> play_again;
  std::string instructions;
  std::string score_list = "N";
  std::function<void(const Screen&, Prompt)> look;

  ScriptedCaller::Reply Reply() {
    return [this](const Screen& screen) -> std::string {
      const Prompt prompt = PromptOn(screen);
      if (look) look(screen, prompt);
      switch (prompt) {
        case Prompt::kInstructions:
          return instructions + "\r";
        case Prompt::kGuess:
          return guess(screen) + "\r";
        case Prompt::kPlayAgain: {
          if (again_ >= play_again.size()) return "N\r";
          return play_again[again_++] + "\r";
        }
        case Prompt::kPause:
          return " ";
        case Prompt::kScoreList:
          return score_list + "\r";
        case Prompt::kHelp:
          // Pages on until the legend offers Q, which only the last page does in must-read mode.
          return screen.Row(24).find("Q=Quit") != std::string::npos ? "Q" : "3";
      }
      return {};
    };
  }

 private:
  size_t again_ = 0;
};

}  // namespace testing_support
