// Writing and splitting the records of a puzzle database.
#include "tools/twinclue_db/database_format.h"

#include "game/puzzle_database.h"

namespace twinclue::db {
namespace {

constexpr auto kRecord = static_cast<size_t>(kRecordLength);
constexpr auto kText = static_cast<size_t>(kPuzzleTextLength);

}  // namespace

std::string EncodeDatabase(const std::vector<std::string>& puzzles) {
  std::string bytes;
  bytes.reserve(puzzles.size() * kRecord);
  for (const auto& puzzle : puzzles) {
    // Puzzles come checked, so none is cut here.
    std::string field = puzzle;
    field.resize(kText, ' ');
    bytes += field;
    // The game never reads bytes 26-27; a line end keeps the file readable as text.
    bytes += "\r\n";
  }
  return bytes;
}

DatabaseRecords SplitRecords(std::string_view bytes) {
  DatabaseRecords records;
  records.fields.reserve(bytes.size() / kRecord);
  for (; bytes.size() >= kRecord; bytes.remove_prefix(kRecord))
    records.fields.emplace_back(bytes.substr(0, kText));
  records.partial_bytes = bytes.size();
  return records;
}

}  // namespace twinclue::db
