// Opening, measuring and reading the puzzle database.
#include "game/puzzle_database.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

constexpr int16_t kErrOverflow = 6;

}  // namespace

std::string DatabaseFileName(std::string_view base_name) {
  std::string name = std::string(base_name) + "dat";
  if (name.find('.') == std::string::npos && name.size() > 8) name.resize(8);
  return name;
}

void ReopenDatabase(GameState& game) {
  using hostkit::platform::DoorFileOpen;
  game.Database = hostkit::platform::FileHandle();
  DoorFileOpen opened = hostkit::platform::OpenDoorFile(game.DatabaseName,
                                                        hostkit::platform::DoorFileKind::kDatabase);
  if (hostkit::FoundNothing(opened))
    hostkit::FailWithErrno(ENOENT, kLocOpen, hostkit::FileDetail(game.DatabaseName));
  if (opened.outcome != DoorFileOpen::Outcome::kOpened)
    hostkit::FailOnFile(game.DatabaseName, opened, kLocOpen);
  if (opened.size < 0) hostkit::FailWithErrno(EIO, kLocMeasure);
  game.Database = std::move(opened.file);
  // A trailing partial record is not a puzzle.
  const int64_t records = opened.size / kRecordLength;
  // The turn loop needs a record to show; without one there is no game to play.
  if (records == 0) throw hostkit::DoorFailure{hostkit::kErrPastEndOfFile, kLocNoRecord};
  // Record numbers and the order's slots (up to PuzzleCount + 1) are 16-bit.
  if (records > INT16_MAX - 1) throw hostkit::DoorFailure{kErrOverflow, kLocTooManyRecords};
  game.PuzzleCount = static_cast<int16_t>(records);
}

std::string ReadPuzzleRecord(GameState& game, int16_t record) {
  std::string text(kPuzzleTextLength, '\0');
  const off_t start = static_cast<off_t>(record - 1) * kRecordLength;
  size_t got = 0;
  while (record >= 1 && got < text.size()) {
    const ssize_t n = pread(game.Database.fd(), text.data() + got, text.size() - got,
                            start + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) hostkit::FailWithErrno(errno, kLocRead, hostkit::FileDetail(game.DatabaseName));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // A record beyond the end: the database shrank below the order of the pass.
  if (got != text.size()) throw hostkit::DoorFailure{hostkit::kErrPastEndOfFile, kLocRead};
  return text;
}

}  // namespace twinclue
