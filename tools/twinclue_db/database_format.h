// The bytes of a puzzle database: fixed 27-byte records without a header, the puzzle text in
// bytes 1-25 padded with blanks, then CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace twinclue::db {

// The database of these puzzles, in this order.
std::string EncodeDatabase(const std::vector<std::string>& puzzles);

struct DatabaseRecords {
  // Bytes 1-25 of every whole record, as stored.
  std::vector<std::string> fields;
  // Bytes after the last whole record, which the game ignores.
  size_t partial_bytes = 0;
};

// The records of a database's bytes.
DatabaseRecords SplitRecords(std::string_view bytes);

}  // namespace twinclue::db
