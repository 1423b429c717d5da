// The door's local screen is 80 x 25 (rows 1-24 of text, the status bar on row 25); the sysop's
// terminal may be of another size. This fits the one onto the other, so that every row stands
// where the door put it: on a wider terminal the door wraps at column 80 itself, as an 80-column
// screen does; on a terminal without a row 25 the status bar goes to the window title instead
// of over row 24.
#pragma once

#include <string>
#include <string_view>

#include "hostkit/platform/cursor_model.h"

namespace hostkit::platform {

class ScreenFit {
 public:
  // Appends to out what a terminal of rows x columns must get for the door's bytes. A sequence
  // split between two calls is kept until its end arrives.
  void Translate(std::string_view bytes, int rows, int columns, std::string& out);

  // The status row's text as the title last showed it; empty before any.
  const std::string& Title() const { return title_; }
  // What gives the terminal its own title back: empty when the door never set one.
  std::string_view TitleRestore() const;

 private:
  // One whole sequence or byte, with the terminal's size.
  void TranslateToken(std::string_view token, int rows, int columns, std::string& out);
  // The status row's text, as the door drew it, when it would be on no row of the terminal.
  void DrawOnStatusRow(std::string_view token, int column);

  CursorModel door_;
  std::string partial_;
  std::string status_ = std::string(80, ' ');
  bool status_changed_ = false;
  std::string title_;
  bool title_shown_ = false;
};

}  // namespace hostkit::platform
