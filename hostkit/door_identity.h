// What the game tells the kit about itself before start-up (its names, its texts for the opening
// and closing screens, how its scores are kept) and the result of a game it hands to recording.
#pragma once

#include <array>
#include <string>

namespace hostkit {

// How a game's scores are kept. The numbers are those of the score file's first line.
enum class ScoreKind {
  // The game keeps no table: nothing is recorded or shown.
  kNone = 0,
  // The table as its file keeps it (one row a caller, or a row for every game).
  kNormal = 1,
  // Every game adds a row.
  kEveryGame = 2,
  // The table lives in the leader file: one row a caller, not ranked.
  kLeaderList = 3,
};

// The order of the score table's rows. The numbers are those of the score file's second line.
enum class ScoreOrder {
  kLowestFirst = -1,
  kUnordered = 0,
  kHighestFirst = 1,
};

struct DoorIdentity {
  std::string title;
  std::string version;
  // The name the game's files are made from (NAME.SCR, NAME.HLP...).
  std::string base_name;
  // How many extra values go with each score, 0 to 3.
  int extra_score_count = 0;
  ScoreKind score_kind = ScoreKind::kNone;
  ScoreOrder score_order = ScoreOrder::kUnordered;
  // The game's author, named on the opening screen.
  std::string author_credit;
  // The opening screen's copyright years up to the current one, which follows it ("1994-").
  std::string copyright_years;
  std::array<std::string, 4> opening_text;
  std::string closing_credit;
};

// A finished game's score and the extra values that go with it, as the table stores them.
struct GameResult {
  double score = 0;
  std::array<std::string, 3> extra_values;
};

}  // namespace hostkit
