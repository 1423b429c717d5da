// The program entry: the game tells the library who it is, starts the door under its error
// trap, shows its title and help, and plays.
#include "game/entry.h"

#include <chrono>

#include "game/identity.h"
#include "game/league_hooks.h"
#include "game/play.h"
#include "game/puzzle_database.h"
#include "game/puzzle_order.h"
#include "hostkit/call.h"
#include "hostkit/input/error_trap.h"
#include "hostkit/input/line_input.h"
#include "hostkit/output/opening_screen.h"
#include "hostkit/output/output.h"
#include "hostkit/startup/start_door.h"

namespace twinclue {

int TwinClueMain(const std::vector<std::string>& args) {
  SetGameIdentity();
  GameState game;
  const GameOptions options = ReadGameOptions(args);
  // Failures of start-up and of the game alike are reported, logged and end the call.
  return hostkit::RunCall([&] {
    hostkit::StartDoor(args);
    PlayTwinClue(game, options);
  });
}

void PlayTwinClue(GameState& game, const GameOptions& options) {
  auto& call = hostkit::CurrentCall();
  // Start-up has read and closed the configuration file already.
  game.database_name = DatabaseFileName(call.identity.base_name);
  game.puzzle_count = 1;
  // The door runs in its door folder, where the league file is.
  if (options.league)
    game.league = StartLeague(".", CurrentBoardView(), std::chrono::system_clock::now());
  hostkit::ShowOpeningScreen();

  hostkit::SetColour(15, 0);
  std::string answer;
  hostkit::InputLine("Do you want instructions (y/N) ", answer,
                     {.max_length = 1, .print = {.centre = true, .highlight = true}});
  if (answer == "Y") ShowInstructions();

  StartNewRun(game);
  PlayPuzzles(game, options);
}

}  // namespace twinclue
