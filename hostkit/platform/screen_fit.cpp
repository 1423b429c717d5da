// Fitting the door's 80 x 25 local screen onto the sysop's terminal. The door's own cursor
// model, fed one sequence at a time, tells on which row of the door's screen each byte lands.
#include "hostkit/platform/screen_fit.h"

#include <algorithm>

#include "hostkit/platform/console.h"

namespace hostkit::platform {
namespace {

constexpr int kDoorColumns = 80;
constexpr char kEscape = '\x1b';

// The length of the sequence or byte at the start of bytes, 0 when a sequence is not finished.
// Sequences end where the cursor model ends them: a CSI at its final byte (or at a byte that
// breaks it), any other escape after one more byte.
size_t TokenLength(std::string_view bytes) {
  if (bytes[0] != kEscape) return 1;
  if (bytes.size() < 2) return 0;
  if (bytes[1] != '[') return 2;
  for (size_t at = 2; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if ((byte >= '0' && byte <= '9') || byte == ';' || byte == '?' || byte == '>' || byte == '=')
      continue;
    return at + 1;
  }
  return 0;
}

bool IsText(std::string_view token) {
  const auto byte = static_cast<unsigned char>(token[0]);
  return token.size() == 1 && byte >= 0x20;
}

// Colours and modes (cursor shown or hidden) hold wherever the cursor is.
bool KeepsEverywhere(std::string_view token) {
  if (token.size() < 3 || token[1] != '[') return false;
  const char final_byte = token.back();
  return final_byte == 'm' || (token[2] == '?' && (final_byte == 'h' || final_byte == 'l'));
}

}  // namespace

void ScreenFit::Translate(std::string_view bytes, int rows, int columns, std::string& out) {
  std::string joined;
  if (!partial_.empty()) {
    joined = std::move(partial_);
    partial_.clear();
    joined.append(bytes);
    bytes = joined;
  }
  while (!bytes.empty()) {
    const size_t length = TokenLength(bytes);
    if (length == 0) {
      partial_.assign(bytes);
      break;
    }
    TranslateToken(bytes.substr(0, length), rows, columns, out);
    bytes.remove_prefix(length);
  }
  if (!status_changed_) return;
  status_changed_ = false;
  // A run of blanks that spaces the bar's columns becomes two: a title has no columns.
  std::string title;
  size_t blanks = 0;
  for (const char c : status_) {
    if (c == ' ') {
      ++blanks;
      continue;
    }
    if (!title.empty()) title.append(std::min<size_t>(blanks, 2), ' ');
    blanks = 0;
    title += c;
  }
  if (title == title_) return;
  title_ = title;
  // The terminal's own title is pushed first, to be popped at the end (where the terminal keeps
  // a stack of titles). OSC 2 sets the title; BEL ends it on every terminal that knows it.
  if (!title_shown_) out += "\x1b[22;2t";
  title_shown_ = true;
  out += "\x1b]2;";
  out += title;
  out += '\a';
}

std::string_view ScreenFit::TitleRestore() const {
  return title_shown_ ? "\x1b[23;2t" : "";
}

void ScreenFit::TranslateToken(std::string_view token, int rows, int columns, std::string& out) {
  const int row_before = door_.Row();
  const int column_before = door_.Column();
  const bool text = IsText(token);
  // A wider terminal does not wrap at column 80 by itself.
  if (text && columns > kDoorColumns && door_.WrapPending()) out += "\r\n";
  door_.Feed(token);
  const bool on_status_row = door_.Row() == kStatusRow && (row_before == kStatusRow || !text);
  if (rows >= kStatusRow || !on_status_row || KeepsEverywhere(token)) {
    out.append(token);
    return;
  }
  // The terminal has no row 25: what the door draws there goes to the title, and moving there
  // moves nothing.
  if (row_before == kStatusRow) DrawOnStatusRow(token, column_before);
}

void ScreenFit::DrawOnStatusRow(std::string_view token, int column) {
  if (IsText(token)) {
    const auto byte = static_cast<unsigned char>(token[0]);
    status_[static_cast<size_t>(column - 1)] = byte == 0x7f ? ' ' : token[0];
    status_changed_ = true;
    return;
  }
  // Erasing in the row: K from the cursor on, 1K up to it, 2K the whole row.
  if (token.size() >= 3 && token[1] == '[' && token.back() == 'K') {
    const std::string_view param = token.substr(2, token.size() - 3);
    const auto from = param == "1" || param == "2" ? 0 : static_cast<size_t>(column - 1);
    const auto to = param == "1" ? static_cast<size_t>(column) : status_.size();
    std::fill(status_.begin() + static_cast<std::ptrdiff_t>(from),
              status_.begin() + static_cast<std::ptrdiff_t>(to), ' ');
    status_changed_ = true;
  }
}

}  // namespace hostkit::platform
