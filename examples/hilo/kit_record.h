// What Hi-Lo tells the kit and asks it through the call's record: the door's identity, a
// one-key question, and a game's result for the score table. The rest of the door calls the
// kit's operations alone.
#pragma once

#include <string>
#include <string_view>

namespace hilo {

// The name, version, files and score rules the kit shows and keeps for this door; set before
// start-up.
void SetDoorIdentity();

// A centred, highlighted question answered with one key (upper case); "" for Enter alone.
std::string AskOneKey(std::string_view question);

// A line of at most max_length characters after the prompt, upper-cased.
std::string AskLine(std::string_view prompt, int max_length);

// Hands the game's score and its two extra values to the score table.
void SetGameResult(int score, int won, int rounds);

}  // namespace hilo
