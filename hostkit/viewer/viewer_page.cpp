// Drawing a page of the viewer. Every row is printed without a line end and fills exactly 80
// visible columns, so the terminal's own wrap at column 80 moves to the next row and nothing
// of an earlier page survives on the row.
#include "hostkit/viewer/viewer_page.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/output/colour_codes.h"
#include "hostkit/output/macros.h"
#include "hostkit/output/output.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int kRowColumns = 80;
// Each colour code takes four characters and no column.
constexpr int kCodeLength = 4;
constexpr int kPositionColumns = 28;
// Columns of the legend of the leaving keys, blank in must-read mode.
constexpr size_t kLeaveColumns = 15;

constexpr std::string_view kLeaveLegend = "@X0CQ@X0F=@X0AQuit  @X0E1@X0F=@X0AEnd  ";
constexpr std::string_view kMoveLegend =
    "@X0E2@X0F=@X0ADown  @X0E3@X0F=@X0APgDn  @X0E7@X0F=@X0AHome  @X0E8@X0F=@X0AUp  "
    "@X0E9@X0F=@X0APgUp@X0E";

// Puts the blanks in front of a line that centre its visible text on the screen width, when it
// fits with at least two; a line that does not fit stays as it is.
void CentreByVisibleLength(std::string& line) {
  const int width = CurrentCall().output.screen_width;
  const int visible = static_cast<int>(line.size()) - kCodeLength * CountOccurrences(line, "@X");
  if (visible > width) return;
  const int padding = (width - visible + 1) / 2;
  if (padding < 2 || padding + visible > width) return;
  line.insert(0, static_cast<size_t>(padding), ' ');
}

// The line cut or filled to exactly 80 visible columns. Colour codes are kept whole wherever
// they stand and take no column; characters past the 80th column go. Cutting by columns, not
// at 80 + 4 characters a code, keeps a row from running into the next one when codes stand
// past the cut; a code cut short by the line's end is no colour and goes too.
std::string FitToRow(std::string_view line) {
  std::string row;
  row.reserve(line.size() + kRowColumns);
  int columns = 0;
  for (size_t at = 0; at < line.size();) {
    if (line.compare(at, 2, "@X") == 0) {
      if (at + kCodeLength <= line.size()) row.append(line.substr(at, kCodeLength));
      at += kCodeLength;
      continue;
    }
    if (columns < kRowColumns) {
      row += line[at];
      ++columns;
    }
    ++at;
  }
  row.append(static_cast<size_t>(kRowColumns - columns), ' ');
  return row;
}

}  // namespace

std::string FitPageLine(std::string line) {
  if (line.find('@') != std::string::npos) {
    // The viewer clears the screen itself, once per page; the token only goes.
    util::ReplaceAll(line, "@CLS@", "");
    ExpandMacros(line);
    ExpandShortColourCodes(line);
    int16_t centred = 0;
    int16_t error = 0;
    util::ReplaceAll(line, "@CENTER@", "", centred, error);
    if (centred != 0) CentreByVisibleLength(line);
  }
  return FitToRow(line);
}

std::string ViewerStatusLine(int last, int count, bool must_read) {
  std::string status = must_read ? std::string(kLeaveColumns, ' ') : std::string(kLeaveLegend);
  status += kMoveLegend;
  const std::string position = "Line " + util::NumberText(last) + " of " + util::NumberText(count);
  status.append(
      static_cast<size_t>(std::max(0, kPositionColumns - static_cast<int>(position.size()))), ' ');
  status += position;
  // The legend's own colours are left behind: the terminal goes back to the colour in effect.
  status += CurrentColourCode();
  return status;
}

void ShowViewerPage(platform::FileReader& file) {
  ViewerState& state = CurrentCall().viewer;
  const int count = static_cast<int>(state.line_starts.size());
  const int top = state.top_line;
  if (top <= count) file.SeekTo(state.line_starts[static_cast<size_t>(top - 1)]);
  ClearScreen();

  std::string line;
  for (int row = 0; row < kViewerPageRows; ++row) {
    line.clear();
    // Past the last indexed line the rows are empty, even where the file goes on.
    if (top + row <= count && file.ReadLine(line) && !line.empty() && line.back() == '\r')
      line.pop_back();
    PrintText(FitPageLine(std::move(line)) + ";");
  }

  const int last = std::min(top + kViewerPageRows - 1, count);
  if (last == count) state.must_read = false;
  PrintText(ViewerStatusLine(last, count, state.must_read) + ";");
}

}  // namespace hostkit
