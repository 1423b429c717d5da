// A terminal emulator (libvterm) that tests feed with the bytes the door sent, to look at what a
// person would see: characters, colours, bold and blink, and the cursor.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace testing_support {

struct CellLook {
  std::string text;     // the character, UTF-8; " " for an empty cell
  int foreground = -1;  // PC colour 0-15 (bold brightens 0-7), -1 for the terminal's default
  int background = -1;  // PC colour 0-7, -1 for the default
  bool bold = false;
  bool blink = false;
};

class Screen {
 public:
  // utf8: read the bytes as UTF-8 (a local screen); otherwise as 8-bit bytes (a caller).
  explicit Screen(int rows = 25, int columns = 80, bool utf8 = false);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void Feed(std::string_view bytes);

  // Row text (1-based), trailing blanks removed.
  std::string Row(int row) const;
  // Row text with every cell, trailing blanks kept.
  std::string RawRow(int row) const;
  CellLook At(int row, int column) const;
  // 1-based cursor position.
  int CursorRow() const;
  int CursorColumn() const;
  // The first row (1-based) whose text contains the needle, 0 when none.
  int FindRow(std::string_view needle) const;
  // The whole screen, rows joined with newlines, trailing blank rows dropped.
  std::string Text() const;
  // The window title the bytes set (OSC 0 or 2), as the terminal took it.
  const std::string& Title() const { return title_; }

  // The emulator's report of a terminal property (user is the screen); only the title is kept.
  static int OnTerminalProperty(int prop, const char* text, void* user);

 private:
  int rows_;
  int columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::string title_;
};

}  // namespace testing_support
