// The door's own model of the local cursor: where the bytes written to the local screen have
// left it, which stands in for the video firmware's cursor record.
#pragma once

#include <string_view>

namespace hostkit::platform {

class CursorModel {
 public:
  explicit CursorModel(int rows = 25, int columns = 80) : rows_(rows), columns_(columns) {}

  // Follows bytes written to the terminal: printable bytes, CR, LF, BS, TAB, and the CSI
  // sequences that move the cursor or set the scroll region.
  void Feed(std::string_view bytes);

  int Row() const { return row_; }
  int Column() const { return column_ > columns_ ? columns_ : column_; }
  int ScrollTop() const { return top_; }
  int ScrollBottom() const { return bottom_; }
  int Columns() const { return columns_; }
  // True after a character in the last column: the next one goes to the start of the next row.
  bool WrapPending() const { return column_ > columns_; }
  void SetColumns(int columns) { columns_ = columns; }

 private:
  void FeedByte(unsigned char byte);
  void FinishCsi(unsigned char final_byte);
  void LineFeed();

  int rows_;
  int columns_;
  int row_ = 1;
  int column_ = 1;  // columns_ + 1 means "wrap pending" after the last column was written
  int top_ = 1;
  int bottom_ = 25;
  int saved_row_ = 1;
  int saved_column_ = 1;
  enum class State { kText, kEscape, kCsi } state_ = State::kText;
  std::string_view::size_type param_count_ = 0;
  int params_[8] = {};
  bool private_marker_ = false;
};

}  // namespace hostkit::platform
