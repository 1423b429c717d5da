// The leader list: the score table shown to the caller in colour, under a title, a date line, a
// number line, the previous leader and two headings, with the rows laid out in columns that the
// bulletins share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hostkit {

// The three header lines (date and time, the shown number, the previous leader), centred.
void BuildListHeaderLines();

// Shows the list at 80 columns, waits for a key, and leaves the width and colours as found.
void ShowScoreList();

// A piece of a further page in the list's layout and the prompt line (4 to 12) whose colour it
// takes as the list's part of that line does; a name is printed as the text it is.
struct ListPiece {
  int16_t colour_line = 0;
  std::string text;
  bool is_name = false;
};

// Shows a further page after the list (a league's), line by line, at 80 columns, then waits for
// a key as the list does, and leaves the width and colours as found.
void ShowListPage(const std::vector<std::vector<ListPiece>>& lines);

// The parts of the row of the record decoded last, as row r of the list.
// The name: cut to the room the score leaves it in their 40 columns, so that no name moves the
// columns after it or wraps the row, and control bytes (below 32, 127, 128-159) shown as '?'.
std::string RowShownName();
// Indent and rank: 18 - 6 x ExtraScoreCount blanks, r in two places, ". ".
std::string RowIndentAndRank(int16_t r);
// The score, after the blanks that make name, blanks and score 40 characters.
std::string RowPaddedScore();
// Extra value k (1-3), right-aligned in 11 characters.
std::string RowExtraColumn(int k);
// The extra values the game shows, each right-aligned in 11 characters.
std::string RowExtraColumns();

}  // namespace hostkit
