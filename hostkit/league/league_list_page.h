// The league list as the caller and the bulletins see it: a page "League: NAME" after the
// board's own list, laid out in the same parts so that it takes the same colour lines (4 the
// title, 5 the date line, 7 and 8 the headings, 9 the rank, 10 the name, 11 the score and
// extra values, 12 the footer).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hostkit/league/league_table.h"

namespace hostkit::league {

// A piece of a line and the prompt line that gives its colour.
struct LeaguePiece {
  int16_t colour_line = 0;
  std::string text;
  // A caller's or a board's name: text from other boards, which a coded bulletin shows as text.
  bool is_name = false;
};
using LeagueLine = std::vector<LeaguePiece>;

// What the page shows besides the rows.
struct LeagueListTexts {
  std::string league_name;
  // The board's date line as its own list shows it (already centred).
  std::string date_line;
  // The headings of the extra values, one for each the board shows ("Correct", "Attempted").
  std::vector<std::string> extra_headings;
};

// The page's lines: an empty line, the title, the date line, an empty line, two headings, the
// rows, an empty line and a footer that counts the boards.
std::vector<LeagueLine> LeagueListPage(const std::vector<LeagueListRow>& rows,
                                       const LeagueListTexts& texts, size_t boards);

// The lines as text, each ended by CR LF; the coded form puts the colour line's raw text in
// front of each piece (colour_line(n) gives prompt line n) and begins with prompt line 3, as
// the board's coded bulletin does.
std::string LeaguePlainBulletin(const std::vector<LeagueLine>& lines);
std::string LeagueCodedBulletin(const std::vector<LeagueLine>& lines,
                                const std::function<std::string(int16_t)>& colour_line);

// The bulletins' files beside the board's (an empty name leaves one out); 0 or an errno.
int WriteLeagueBulletins(const std::string& plain_path, const std::string& coded_path,
                         const std::vector<LeagueLine>& lines,
                         const std::function<std::string(int16_t)>& colour_line);

}  // namespace hostkit::league
