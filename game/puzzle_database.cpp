// Opening, measuring and reading the puzzle database.
#include "game/puzzle_database.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/platform/door_file.h"

namespace twinclue {
namespace {

constexpr int32_t kLocOpen = 1210;
constexpr int32_t kLocMeasure = 1220;
constexpr int32_t kLocNoRecord = 1230;
constexpr int32_t kLocTooManyRecords = 1240;
constexpr int32_t kLocRead = 1250;
constexpr int32_t kLocNotText = 1270;

constexpr int16_t kErrOverflow = 6;
constexpr int16_t kErrBadRecordLength = 59;

// A text byte of a puzzle: anything but a control character or DEL. Blanks, NULs and control
// characters before and after the text are the record's fill, which the game trims.
bool IsTextByte(unsigned char byte) {
  return byte >= 32 && byte != 127;
}

// The 25 text bytes of a record hold text between their fill.
bool RecordHoldsText(std::string_view field) {
  const auto is_fill = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  size_t first = 0;
  size_t last = field.size();
  while (first < last && is_fill(field[first])) ++first;
  while (last > first && is_fill(field[last - 1])) --last;
  for (size_t i = first; i < last; ++i)
    if (!IsTextByte(static_cast<unsigned char>(field[i]))) return false;
  return true;
}

// Every record of the open database holds text: a file that does not (a program found by the
// database's name, letter case aside) is refused before any puzzle is drawn from it.
void CheckRecords(const GameState& game, int64_t records) {
  std::string bytes(static_cast<size_t>(records * kRecordLength), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n =
        pread(game.database.fd(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) hostkit::FailWithErrno(errno, kLocRead, hostkit::FileDetail(game.database_name));
    if (n == 0)
      throw hostkit::DoorFailure{hostkit::kErrPastEndOfFile, kLocRead,
                                 hostkit::FileDetail(game.database_name)};
    got += static_cast<size_t>(n);
  }
  for (int64_t record = 0; record < records; ++record) {
    const std::string_view field(bytes.data() + record * kRecordLength, kPuzzleTextLength);
    if (!RecordHoldsText(field))
      throw hostkit::DoorFailure{
          kErrBadRecordLength, kLocNotText,
          hostkit::FileDetail(game.database_name, "is no puzzle database: record " +
                                                      std::to_string(record + 1) +
                                                      " holds bytes that are not text")};
  }
}

}  // namespace

std::string DatabaseFileName(std::string_view base_name) {
  std::string name = std::string(base_name) + "dat";
  if (name.find('.') == std::string::npos && name.size() > 8) name.resize(8);
  return name;
}

void ReopenDatabase(GameState& game) {
  using hostkit::platform::DoorFileOpen;
  game.database = hostkit::platform::FileHandle();
  DoorFileOpen opened = hostkit::platform::OpenDoorFile(game.database_name,
                                                        hostkit::platform::DoorFileKind::kDatabase);
  if (hostkit::FoundNothing(opened))
    hostkit::FailWithErrno(ENOENT, kLocOpen, hostkit::FileDetail(game.database_name));
  if (opened.outcome != DoorFileOpen::Outcome::kOpened)
    hostkit::FailOnFile(game.database_name, opened, kLocOpen);
  if (opened.size < 0) hostkit::FailWithErrno(EIO, kLocMeasure);
  game.database = std::move(opened.file);
  // Whole records only: what follows the last one (a DOS end-of-file byte, a last record saved
  // without its line end) is no puzzle, and databases made so have always played.
  const int64_t records = opened.size / kRecordLength;
  // The turn loop needs a record to show; without one there is no game to play.
  if (records == 0) throw hostkit::DoorFailure{hostkit::kErrPastEndOfFile, kLocNoRecord};
  // The text is checked first, so that a program under the database's name is named as such
  // whatever its size; only as many records as a database may hold are read for it.
  CheckRecords(game, std::min<int64_t>(records, INT16_MAX - 1));
  // Record numbers are 16-bit; a database holds at most 32766 records, as it always has.
  if (records > INT16_MAX - 1) throw hostkit::DoorFailure{kErrOverflow, kLocTooManyRecords};
  game.puzzle_count = static_cast<int16_t>(records);
}

std::string ReadPuzzleRecord(GameState& game, int16_t record) {
  std::string text(kPuzzleTextLength, '\0');
  const off_t start = static_cast<off_t>(record - 1) * kRecordLength;
  size_t got = 0;
  while (record >= 1 && got < text.size()) {
    const ssize_t n = pread(game.database.fd(), text.data() + got, text.size() - got,
                            start + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) hostkit::FailWithErrno(errno, kLocRead, hostkit::FileDetail(game.database_name));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // A record beyond the end: the database shrank below the order of the pass.
  if (got != text.size()) throw hostkit::DoorFailure{hostkit::kErrPastEndOfFile, kLocRead};
  return text;
}

}  // namespace twinclue
