// Finding the game's words among the door's command-line words.
#include "game/game_options.h"

#include "hostkit/league/league_door.h"
#include "hostkit/startup/command_line.h"
#include "hostkit/startup/start_inputs.h"

namespace twinclue {

GameOptions ReadGameOptions(const std::vector<std::string>& args) {
  hostkit::StartInputs inputs;
  hostkit::SplitCommandLine(args, inputs);
  GameOptions options;
  for (int16_t i = 1; i <= inputs.CommandWordCount; ++i) {
    const std::string& word = inputs.CommandWords[static_cast<size_t>(i)];
    if (word == "HINT") options.hint = true;
    if (word == hostkit::league::kLeagueWord) options.league = true;
  }
  return options;
}

}  // namespace twinclue
