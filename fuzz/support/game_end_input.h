// The input of the game-end targets (game_end_fuzz, leader_list_fuzz), so that their seeds serve
// both: the first byte chooses the game's score settings (and, for game_end_fuzz, the
// bulletins), the next two lines are the caller's name and score, the rest is the score file.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/prompt_file.h"
#include "hostkit/util/strings.h"

namespace fuzz_support {

struct GameEndInput {
  uint8_t selector = 0;
  std::string name;
  std::string score;
  std::string table;
};

// Splits a non-empty input into its parts.
inline GameEndInput ReadGameEndInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = SplitAt(AsText(data + 1, size - 1), '\n', 3);
  while (parts.size() < 3) parts.emplace_back();
  return {data[0], parts[0], parts[1], parts[2]};
}

// A prompt-text file with the list's lines: colour codes, a short code and an escape sequence
// among the colour lines, the header lines with their placeholders.
inline const std::string& ScoreListPromptFile() {
  static const std::string path = [] {
    std::string text;
    for (int n = 1; n <= 100; ++n) {
      std::string line = "Line " + std::to_string(n);
      if (n == 3) line = "@X07";
      if (n >= 4 && n <= 12)
        line = n == 7 ? "@0C@" : n == 8 ? "\x1b[1;36m" : "@X0" + std::string(1, "ABCDEF"[n % 6]);
      if (n == 13) line = "[any key]";
      if (n == 32) line = "Scores as of @DATE@ @TIME@";
      if (n == 33) line = "Season @OPTEXT@";
      if (n == 35) line = "Last leader: @PREVIOUSLEADERNAME@ with @PREVIOUSLEADERSCORE@";
      text += line + "\r\n";
    }
    const std::string file = ScratchFolder() + "/HOSTKIT.TXT";
    WriteFile(file, text);
    return file;
  }();
  return path;
}

// The prompt-text lines as start-up's one read of the file caches them, read once for the run:
// a fresh call per input would otherwise open the file again for its first line.
inline void LoadScoreListPrompts(hostkit::Call& door) {
  static const std::array<std::string, 100> cache = [&door] {
    std::string why;
    hostkit::LoadPromptFile(why);
    return door.settings.prompt_line_cache;
  }();
  door.settings.prompt_line_cache = cache;
}

// The game's score settings and the caller's game, as the input chooses them.
inline void SetUpGameEnd(hostkit::Call& door, const GameEndInput& input) {
  const uint8_t selector = input.selector;
  door.identity.base_name = "TWINCLUE";
  door.identity.score_kind = static_cast<hostkit::ScoreKind>(1 + selector % 3);
  door.identity.score_order = static_cast<hostkit::ScoreOrder>(selector / 3 % 3 - 1);
  door.identity.extra_score_count = static_cast<int>(selector / 9 % 4);
  door.dos.file_sharing = true;
  door.settings.default_score_record = "0,Nobody yet,0,0,,,1,,0,01-01-1980";
  door.settings.prompt_file_path = ScoreListPromptFile();
  LoadScoreListPrompts(door);
  door.caller.user_name = hostkit::util::UpperCase(input.name);
  const double score = hostkit::util::LeadingNumber(input.score);
  door.result.score = std::isfinite(score) ? score : 0;
  door.result.extra_values[0] = " 1";
  door.result.extra_values[1] = " 2";
}

}  // namespace fuzz_support
