// libvterm behind the test screen.
#include "tests/support/screen.h"

#include <vterm.h>

namespace testing_support {
namespace {

// ANSI colour index to PC colour number.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

namespace {

int TerminalProperty(VTermProp prop, VTermValue* value, void* user) {
  const char* text = prop == VTERM_PROP_TITLE ? value->string : nullptr;
  return Screen::OnTerminalProperty(static_cast<int>(prop), text, user);
}

VTermScreenCallbacks kCallbacks = [] {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = TerminalProperty;
  return callbacks;
}();

}  // namespace

int Screen::OnTerminalProperty(int prop, const char* text, void* user) {
  if (prop == VTERM_PROP_TITLE && text != nullptr) static_cast<Screen*>(user)->title_ = text;
  return 1;
}

Screen::Screen(int rows, int columns, bool utf8) : rows_(rows), columns_(columns) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

Screen::~Screen() {
  vterm_free(vt_);
}

void Screen::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

CellLook Screen::At(int row, int column) const {
  CellLook look;
  VTermScreenCell cell;
  VTermPos pos{row - 1, column - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return look;
  if (cell.chars[0] == 0) {
    look.text = " ";
  } else {
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
      AppendUtf8(look.text, cell.chars[i]);
  }
  look.bold = cell.attrs.bold != 0;
  look.blink = cell.attrs.blink != 0;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) {
    const int idx = cell.fg.indexed.idx;
    look.foreground = idx < 8 ? kAnsiToPc[idx] + (look.bold ? 8 : 0) : idx;
  }
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
    const int idx = cell.bg.indexed.idx;
    look.background = idx < 8 ? kAnsiToPc[idx] : idx;
  }
  return look;
}

std::string Screen::RawRow(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += At(row, column).text;
  return text;
}

std::string Screen::Row(int row) const {
  std::string text = RawRow(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int Screen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int Screen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int Screen::FindRow(std::string_view needle) const {
  for (int row = 1; row <= rows_; ++row)
    if (Row(row).find(needle) != std::string::npos) return row;
  return 0;
}

std::string Screen::Text() const {
  std::string text;
  int last = 0;
  for (int row = 1; row <= rows_; ++row)
    if (!Row(row).empty()) last = row;
  for (int row = 1; row <= last; ++row) {
    text += Row(row);
    if (row < last) text += '\n';
  }
  return text;
}

}  // namespace testing_support
