// The game's own command words, which the door's start-up leaves alone: the sysop's choices
// for how the game plays.
#pragma once

#include <string>
#include <vector>

namespace twinclue {

struct GameOptions {
  // HINT: the puzzle screen's "Hint:" row shows the first letter of the hidden half.
  bool hint = false;
  // LEAGUE: the board takes part in the league its league file describes.
  bool league = false;
};

// The options in the program's arguments, read as the door's words are (split at blanks and
// '/', letter case aside, at most 15 words).
GameOptions ReadGameOptions(const std::vector<std::string>& args);

}  // namespace twinclue
