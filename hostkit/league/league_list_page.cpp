// Laying out the league list. Every row fits 79 columns whatever the names: a name or a board
// name longer than its column is cut, and an extra value longer than its column is cut too.
#include "hostkit/league/league_list_page.h"

#include <algorithm>

#include "hostkit/league/league_disk.h"

namespace hostkit::league {
namespace {

// Turns ranked rows into page lines and those lines into bulletin text. LeagueListPage builds
// lines out of pieces that carry a colour line number, and the plain and coded renderers walk
// those same pieces, so the layout is decided in one place. Rows are numbered in the order they
// arrive, so the caller has to pass them already ranked. WriteLeagueBulletins renders the lines
// and replaces whichever files were given a path.
constexpr size_t kNameColumn = 22;
constexpr size_t kBoardColumn = 22;
constexpr size_t kScoreColumn = 9;
constexpr size_t kExtraColumn = 10;
constexpr size_t kRowWidth = 79;

// Keeps at most width - 1 bytes, so a blank always parts the column from the next: at width 22 a
// 30-byte name becomes 21 bytes and one blank. The width must be at least 1, or the unsigned
// subtraction wraps.
std::string Left(std::string_view text, size_t width) {
  std::string cut(text.substr(0, std::min(text.size(), width - 1)));
  return cut + std::string(width - cut.size(), ' ');
}

std::string Right(std::string_view text, size_t width) {
  std::string cut(text.substr(0, std::min(text.size(), width - 1)));
  return std::string(width - cut.size(), ' ') + cut;
}

// Centres on 80 columns: a 10-byte text gets (80 - 10) / 2 = 35 blanks. Text of 80 bytes or more
// gets none, which also keeps the unsigned subtraction from wrapping.
std::string Centred(std::string_view text) {
  const size_t blanks = text.size() < 80 ? (80 - text.size()) / 2 : 0;
  return std::string(blanks, ' ') + std::string(text);
}

// "@X" starts a colour code where the board shows a file; written "@x" it reads the same.
std::string AsText(std::string text) {
  // The rewrite keeps the length, so the search can go on right behind the pair it changed; "@X@X"
  // becomes "@x@x".
  for (size_t at = text.find("@X"); at != std::string::npos; at = text.find("@X", at + 2))
    text[at + 1] = 'x';
  return text;
}

}  // namespace

std::vector<LeagueLine> LeagueListPage(const std::vector<LeagueListRow>& rows,
                                       const LeagueListTexts& texts, size_t boards) {
  const size_t extras = std::min(texts.extra_headings.size(), kMostExtras);
  const size_t used = 4 + kNameColumn + kBoardColumn + kScoreColumn + kExtraColumn * extras;
  // Without extras used is 57 and the indent 11; with two extras it is 77 and the indent 1. The
  // min gives an indent of 0 where the subtraction would otherwise wrap.
  const std::string indent((kRowWidth - std::min(used, kRowWidth)) / 2, ' ');
  std::vector<LeagueLine> lines;
  lines.push_back({});
  lines.push_back({{4, Centred("League: " + texts.league_name), true}});
  lines.push_back({{5, texts.date_line, false}});
  lines.push_back({});
  std::string heading = indent + "No. " + Left("Name", kNameColumn) + Left("Board", kBoardColumn) +
                        Right("Score", kScoreColumn);
  std::string rule = indent + "--- " + std::string(kNameColumn - 1, '-') + " " +
                     std::string(kBoardColumn - 1, '-') + " " + std::string(kScoreColumn - 1, '-');
  for (size_t k = 0; k < extras; ++k) {
    heading += Right(texts.extra_headings[k], kExtraColumn);
    rule += " " + std::string(kExtraColumn - 1, '-');
  }
  lines.push_back({{7, heading, false}});
  lines.push_back({{8, rule, false}});
  for (size_t r = 0; r < rows.size(); ++r) {
    const LeagueListRow& row = rows[r];
    std::string rank = std::to_string(r + 1) + ". ";
    // "1. " is padded to " 1. " so that it lines up with "10. ".
    if (rank.size() < 4) rank.insert(0, 4 - rank.size(), ' ');
    std::string score = Right(std::to_string(row.row.score), kScoreColumn);
    // The headings decide how many extra columns there are: a row with fewer values gets blank
    // columns, and values beyond the headings are dropped.
    for (size_t k = 0; k < extras; ++k)
      score += Right(k < row.row.extras.size() ? row.row.extras[k] : "", kExtraColumn);
    lines.push_back({{9, indent + rank, false},
                     {10, Left(row.row.name, kNameColumn), true},
                     {10, Left(row.board_name, kBoardColumn), true},
                     {11, score, false}});
  }
  lines.push_back({});
  lines.push_back(
      {{12,
        Centred(std::to_string(boards) + (boards == 1 ? " board" : " boards") + " in the league"),
        false}});
  return lines;
}

std::string LeaguePlainBulletin(const std::vector<LeagueLine>& lines) {
  std::string text;
  for (const LeagueLine& line : lines) {
    for (const LeaguePiece& piece : line) text += piece.text;
    text += "\r\n";
  }
  return text;
}

std::string LeagueCodedBulletin(const std::vector<LeagueLine>& lines,
                                const std::function<std::string(int16_t)>& colour_line) {
  std::string text = colour_line(3) + "\r\n";
  for (const LeagueLine& line : lines) {
    int16_t last = 0;
    for (const LeaguePiece& piece : line) {
      if (piece.colour_line != last) text += colour_line(piece.colour_line);
      last = piece.colour_line;
      text += piece.is_name ? AsText(piece.text) : piece.text;
    }
    text += "\r\n";
  }
  return text;
}

int WriteLeagueBulletins(const std::string& plain_path, const std::string& coded_path,
                         const std::vector<LeagueLine>& lines,
                         const std::function<std::string(int16_t)>& colour_line) {
  // The plain file goes first, and if it fails the coded one is left untouched. If the coded one
  // fails, the new plain file stays.
  if (!plain_path.empty())
    if (const int err = ReplaceWholeFile(plain_path, LeaguePlainBulletin(lines)); err != 0)
      return err;
  if (!coded_path.empty())
    return ReplaceWholeFile(coded_path, LeagueCodedBulletin(lines, colour_line));
  return 0;
}

}  // namespace hostkit::league
