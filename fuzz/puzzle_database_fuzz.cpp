// The puzzle database on hostile files: the first two bytes choose a record to read and how
// much of the file is cut away after the measure, the rest is the file. The measure counts the
// whole 27-byte records, a part record at the end left out, when their text bytes hold text
// between their fill; any other file (no record, too many, a control byte inside a puzzle's
// text) is its own run-time failure. A record read is bytes 1-25 of that record of the file as it
// stands, and one past the end (the file shrank) is the past-the-end failure.
#include <unistd.h>

#include <string>

#include "fuzz/support/fuzz_support.h"
#include "game/game_state.h"
#include "game/puzzle_database.h"
#include "hostkit/failure.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr int16_t kErrOverflow = 6;
constexpr int16_t kErrBadRecordLength = 59;

// Whether the database's records all hold text: fill (NUL to blank) around bytes that are no
// control character and no DEL.
bool AllText(std::string_view bytes) {
  for (size_t at = 0; at + twinclue::kRecordLength <= bytes.size(); at += twinclue::kRecordLength) {
    std::string_view text = bytes.substr(at, twinclue::kPuzzleTextLength);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    for (const char c : text)
      if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string_view bytes = fuzz_support::AsText(data + 2, size - 2);
  const std::string path = fuzz_support::ScratchFolder() + "/TWINCLUE";
  fuzz_support::WriteFile(path, bytes);

  testing_support::FakeCall call;
  twinclue::GameState game;
  game.database_name = path;
  const size_t records = bytes.size() / twinclue::kRecordLength;
  try {
    twinclue::ReopenDatabase(game);
  } catch (const hostkit::DoorFailure& failure) {
    const bool refused = failure.error_number == kErrBadRecordLength && !AllText(bytes);
    const bool empty = failure.error_number == hostkit::kErrPastEndOfFile && records == 0;
    const bool too_many = failure.error_number == kErrOverflow && records > INT16_MAX - 1;
    Check(refused || empty || too_many,
          "only a file of records without text, without a record or with too many fails");
    return 0;
  }
  Check(AllText(bytes), "a database that is measured holds records of text");
  Check(static_cast<size_t>(game.puzzle_count) == records, "the count is the whole records");

  // The file may shrink while the database is open.
  const size_t kept = bytes.size() - std::min<size_t>(bytes.size(), data[1] * 7u);
  if (data[1] != 0) Check(truncate(path.c_str(), static_cast<off_t>(kept)) == 0, "cut");
  const auto record = static_cast<int16_t>(data[0] % (records + 2));
  const size_t start = static_cast<size_t>(record - 1) * twinclue::kRecordLength;
  const bool there = record >= 1 && start + twinclue::kPuzzleTextLength <= kept;
  try {
    const std::string text = twinclue::ReadPuzzleRecord(game, record);
    Check(there, "only a record the file holds is read");
    Check(text == bytes.substr(start, twinclue::kPuzzleTextLength),
          "a record is bytes 1-25 of its place in the file", text);
  } catch (const hostkit::DoorFailure& failure) {
    Check(!there && failure.error_number == hostkit::kErrPastEndOfFile,
          "a record past the end is the past-the-end failure");
  }
  return 0;
}
