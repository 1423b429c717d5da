// Showing the leader list. Each part of the list takes its colour from its own prompt line,
// which may hold a colour code, a short colour code or an ANSI sequence of the sysop's choice;
// any other line leaves the part in its built-in colour.
#include "hostkit/scores/leader_list.h"

#include <algorithm>

#include "hostkit/call.h"
#include "hostkit/input/modem.h"
#include "hostkit/input/pause_prompts.h"
#include "hostkit/machine.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/output/output.h"
#include "hostkit/prompt_file.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kDateLine = 32;
constexpr int16_t kNumberLine = 33;
constexpr int16_t kLeaderLine = 35;

constexpr int kNameAndScoreWidth = 40;

// A text of the table shown to callers: every byte a terminal takes as a control is a '?'.
std::string ControlsShownAsText(std::string text) {
  for (char& c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127 || (code >= 0x80 && code <= 0x9F)) c = '?';
  }
  return text;
}
constexpr int kExtraWidth = 11;

// A part of the list, its colour line and its built-in colour.
struct ListPart {
  int16_t colour_line;
  int16_t foreground;
  int16_t background;
};
constexpr ListPart kTitle{4, 13, 0};
constexpr ListPart kDate{5, 15, 0};
constexpr ListPart kNumbers{6, 14, 0};
constexpr ListPart kHeading1{7, 12, 0};
constexpr ListPart kHeading2{8, 11, 0};
constexpr ListPart kRank{9, 15, 0};
constexpr ListPart kName{10, 10, 0};
constexpr ListPart kScore{11, 15, 0};
constexpr ListPart kFooter{12, 13, 0};
constexpr ListPart kParts[] = {kTitle, kDate, kNumbers, kHeading1, kHeading2,
                               kRank,  kName, kScore,   kFooter};

// Blanks in front of a text to make it width characters; none when it is as long already.
std::string RightAligned(const std::string& text, int width) {
  const int blanks = std::max(0, width - static_cast<int>(text.size()));
  return std::string(static_cast<size_t>(blanks), ' ') + text;
}

// Sets the colour of the part about to be printed. An ANSI sequence goes out unchanged ahead of
// the part's text instead of a colour of the door's.
void SetPartColour(const ListPart& part) {
  int16_t foreground = part.foreground;
  int16_t background = part.background;
  std::string line = FetchPromptLine(part.colour_line);
  ExpandShortColourCodes(line);
  if (line.starts_with("@X"))
    ColourCodeToPair(line.substr(line.size() - 2), foreground, background);
  if (line.starts_with("\x1b[")) {
    CurrentCall().output.pending_colour_seq = line;
    return;
  }
  SetColour(foreground, background);
}

// A part of a row, without a line end.
void PrintRowPart(const std::string& text) {
  PrintText(text + ";");
}

// A name as the text it is: a colour code in it is printed in two pieces, "@" and the rest,
// and a code takes effect only within one printed text.
void PrintNameAsText(const std::string& name) {
  size_t from = 0;
  for (size_t at = name.find("@X"); at != std::string::npos; at = name.find("@X", at + 1)) {
    PrintRowPart(name.substr(from, at + 1 - from));
    from = at + 1;
  }
  PrintRowPart(name.substr(from));
}

}  // namespace

void ShowListPage(const std::vector<std::vector<ListPiece>>& lines) {
  auto& call = CurrentCall();
  const bool switched = call.output.screen_width == 40;
  if (switched) SetScreenWidth(80);
  const int16_t foreground = call.output.current_foreground;
  const int16_t background = call.output.current_background;
  ClearScreen();
  LocateCursor(1, 1);
  for (const auto& line : lines) {
    for (const ListPiece& piece : line) {
      for (const ListPart& part : kParts)
        if (part.colour_line == piece.colour_line) SetPartColour(part);
      if (piece.is_name) {
        PrintNameAsText(piece.text);
      } else {
        PrintRowPart(piece.text);
      }
    }
    PrintText("");
  }
  PauseForKey();
  if (switched) SetScreenWidth(40);
  SetColour(foreground, background);
}

std::string RowIndentAndRank(int16_t r) {
  const int indent = std::max(0, 18 - 6 * CurrentCall().identity.extra_score_count);
  return std::string(static_cast<size_t>(indent), ' ') + RightAligned(util::NumberText(r), 2) +
         ". ";
}

std::string RowShownName() {
  const auto& scores = Scores();
  const size_t room = static_cast<size_t>(
      std::max(0, kNameAndScoreWidth - static_cast<int>(scores.RowScoreText.size())));
  return ControlsShownAsText(scores.RowName.substr(0, room));
}

std::string RowPaddedScore() {
  const auto& scores = Scores();
  const int width = kNameAndScoreWidth - static_cast<int>(RowShownName().size());
  return RightAligned(ControlsShownAsText(scores.RowScoreText), width);
}

std::string RowExtraColumn(int k) {
  const auto& scores = Scores();
  const std::string& value = k == 1   ? scores.RowExtra1
                             : k == 2 ? scores.RowExtra2
                                      : scores.RowExtra3;
  return RightAligned(ControlsShownAsText(value), kExtraWidth);
}

std::string RowExtraColumns() {
  std::string columns;
  for (int k = 1; k <= CurrentCall().identity.extra_score_count && k <= 3; ++k)
    columns += RowExtraColumn(k);
  return columns;
}

// Built afresh for every list and bulletin, so that the date and time are the current ones.
void BuildListHeaderLines() {
  auto& scores = Scores();
  scores.ListDateLine = FetchPromptLine(kDateLine);
  util::ReplaceAll(scores.ListDateLine, "@DATE@", SystemDateText());
  util::ReplaceAll(scores.ListDateLine, "@TIME@", SystemTimeText().substr(0, 5));
  CentreText(scores.ListDateLine);

  scores.ListNumberLine = FetchPromptLine(kNumberLine);
  util::ReplaceAll(scores.ListNumberLine, "@OPTEXT@",
                   util::NumberText(scores.ScoreFileShownNumber));
  CentreText(scores.ListNumberLine);

  const std::string& leader = scores.PreviousLeaderRecord;
  scores.ListLeaderLine = FetchPromptLine(kLeaderLine);
  // The previous leader's record is a row of the table, shown as the rows' names are.
  util::ReplaceAll(scores.ListLeaderLine, "@PREVIOUSLEADERNAME@",
                   ControlsShownAsText(util::GetField(leader, ",", 2)));
  util::ReplaceAll(scores.ListLeaderLine, "@PREVIOUSLEADERSCORE@",
                   ControlsShownAsText(util::GetField(leader, ",", 1)));
  CentreText(scores.ListLeaderLine);
}

void ShowScoreList() {
  auto& call = CurrentCall();
  auto& scores = Scores();
  // The rows take 72 columns.
  const bool switched = call.output.screen_width == 40;
  if (switched) SetScreenWidth(80);
  // Not read yet in this call (the game keeps no entry to load at start-up).
  if (scores.PreviousLeaderRecord.empty()) ReadScoreFile(TableFilePath());
  BuildListHeaderLines();

  const int16_t foreground = call.output.current_foreground;
  const int16_t background = call.output.current_background;
  ClearScreen();
  LocateCursor(1, 1);
  PrintText("");

  SetPartColour(kTitle);
  PrintText(scores.ScoreListTitle);
  SetPartColour(kDate);
  PrintText(scores.ListDateLine);
  PrintText("");
  SetPartColour(kNumbers);
  PrintText(scores.ListNumberLine);
  PrintText(scores.ListLeaderLine);
  PrintText("");
  SetPartColour(kHeading1);
  PrintText(scores.ScoreListHeader1);
  SetPartColour(kHeading2);
  PrintText(scores.ScoreListHeader2);

  for (int16_t r = 1; r <= call.settings.score_table_size; ++r) {
    DecodeScoreRecord(r);
    SetPartColour(kRank);
    PrintRowPart(RowIndentAndRank(r));
    SetPartColour(kName);
    PrintNameAsText(RowShownName());
    SetPartColour(kScore);
    PrintRowPart(RowPaddedScore());
    for (int k = 1; k <= call.identity.extra_score_count && k <= 3; ++k)
      PrintRowPart(RowExtraColumn(k));
    PrintText("");
  }

  PrintText("");
  SetPartColour(kFooter);
  PrintText(scores.ScoreListFooter);
  PauseForKey();

  if (switched) SetScreenWidth(40);
  SetColour(foreground, background);
}

}  // namespace hostkit
