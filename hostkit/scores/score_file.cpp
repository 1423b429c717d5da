// Reading and writing the score file. Every line that this program does not own (the bulletin
// names, the previous leader, the title, headings and footer, items 6-8 of line 1 and the rows
// beyond the count) goes back byte for byte as it was read; only the line ends become CR LF.
#include "hostkit/scores/score_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "hostkit/call.h"
#include "hostkit/failure.h"
#include "hostkit/file_failures.h"
#include "hostkit/input/file_checks.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/file_layer.h"
#include "hostkit/scores/lock_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/util/strings.h"

namespace hostkit {
namespace {

constexpr int16_t kErrOverflow = 6;

constexpr int32_t kLocOpen = 61100;
constexpr int32_t kLocRead = 61101;
constexpr int32_t kLocShort = 61102;
constexpr int32_t kLocNumber = 61103;
constexpr int32_t kLocRow = 61104;
constexpr int32_t kLocWrite = 61105;
constexpr int32_t kLocHold = 61106;

constexpr int kLineOneItems = 8;
// Line 1, the six texts of lines 2-7 and the footer.
constexpr int kLinesBesideRows = 8;

// The file's lines, without their line ends (CR LF or LF alone).
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The eight items of line 1, each with its leading blanks skipped. The note is the rest of the
// line after the seventh comma, so that a note a sysop wrote with a comma is kept whole.
std::vector<std::string_view> LineOneItems(std::string_view line) {
  std::vector<std::string_view> items;
  for (int i = 1; i <= kLineOneItems; ++i) {
    const auto comma = i < kLineOneItems ? line.find(',') : std::string_view::npos;
    std::string_view item = line.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    items.push_back(item);
    line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
  }
  return items;
}

// Item 7 of line 1 as its 32-bit field: a larger number is an overflow failure, as for the
// 16-bit items, rather than a different number written back.
int32_t ToInt32(double value, int32_t location) {
  const int64_t whole = util::RoundHalfEven(value);
  if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
    throw DoorFailure{kErrOverflow, location};
  return static_cast<int32_t>(whole);
}

// A number of line 1 as it is written: its sign position (blank or "-"), its digits, a comma.
std::string LineOneNumber(int64_t value) {
  return util::SignedNumberText(value) + ",";
}

// Whether this call holds the recording lock of the file at the resolved path.
bool Holds(const std::string& path) {
  const auto& scores = Scores();
  return scores.held_lock.is_open() && scores.held_path == path;
}

// Why a file may have been written by someone other than the door's user or root, as ssh's
// strict modes judge a key file; empty when by no one else.
std::string WhoElseMayWrite(const struct stat& info) {
  if (info.st_uid != geteuid() && info.st_uid != 0) return "belongs to another user";
  if ((info.st_mode & S_IWOTH) != 0) return "may be written by every user";
  if ((info.st_mode & S_IWGRP) != 0) return "may be written by its group";
  return {};
}

}  // namespace

std::string TableFilePath() {
  const auto& call = CurrentCall();
  return call.identity.score_kind == ScoreKind::kLeaderList ? call.settings.leader_file_path
                                                            : call.settings.score_file_path;
}

void TakeScoreFileText(std::string_view text) {
  auto& call = CurrentCall();
  auto& scores = Scores();
  const auto lines = SplitLines(text);
  const int rows = call.settings.score_table_size;
  if (lines.size() < static_cast<size_t>(rows + kLinesBesideRows))
    throw DoorFailure{kErrPastEndOfFile, kLocShort,
                      "has fewer than " + util::NumberText(rows + kLinesBesideRows) + " lines"};

  // Items 2, 3 and 4 belong to the game's own settings, which stay in force.
  const auto items = LineOneItems(lines[0]);
  const auto number = [&](int item) { return util::LeadingNumber(items[item - 1]); };
  try {
    // A flag or a count that a hand or a fault put out of its range is taken as the nearest
    // value it can have: a count of rows in use below 0 would put the next game in row 0,
    // which no list shows and no write keeps.
    scores.OneEntryPerName = std::clamp<int16_t>(ToInt16(number(1), kLocNumber), 0, 1);
    scores.ScoreEntryCount =
        std::clamp<int16_t>(ToInt16(number(5), kLocNumber), 0, static_cast<int16_t>(rows));
    scores.ScoreFileKeptNumber = ToInt16(number(6), kLocNumber);
    scores.ScoreFileShownNumber = ToInt32(number(7), kLocNumber);
  } catch (DoorFailure& failure) {
    failure.detail = "has a number on line 1 beyond what it can hold";
    throw;
  }
  scores.ScoreFileNote = std::string(items[7]);

  scores.PlainBulletinPath = std::string(lines[1]);
  scores.CodedBulletinPath = std::string(lines[2]);
  scores.PreviousLeaderRecord = std::string(lines[3]);
  scores.ScoreListTitle = std::string(lines[4]);
  scores.ScoreListHeader1 = std::string(lines[5]);
  scores.ScoreListHeader2 = std::string(lines[6]);
  for (int row = 1; row <= rows; ++row)
    TableRow(row, kLocRow) = std::string(lines[static_cast<size_t>(6 + row)]);
  scores.ScoreListFooter = std::string(lines[static_cast<size_t>(7 + rows)]);

  // Mode 2 adds an entry for every game; mode 3 keeps one unranked entry per caller.
  if (call.identity.score_kind == ScoreKind::kEveryGame) scores.OneEntryPerName = 0;
  if (call.identity.score_kind == ScoreKind::kLeaderList) {
    scores.OneEntryPerName = 1;
    call.identity.score_order = ScoreOrder::kUnordered;
  }
  TableRow(rows + 1, kLocRow) = call.settings.default_score_record;
}

// The open that reads the file is also the test that it is there.
void ReadScoreFile(std::string_view path) {
  // Every writer replaces the file whole, so a read sees the old table or the new one and
  // takes no lock: no reader waits on another, nor on anyone who may only read the file.
  struct stat info {};
  const std::string text =
      ReadExisting(FileLayerPath(path, kLocOpen), path, kLocOpen, kLocRead, &info);
  try {
    TakeScoreFileText(text);
  } catch (DoorFailure& failure) {
    failure.detail = FileDetail(path, failure.detail);
    throw;
  }
  Scores().table_untrusted_because = WhoElseMayWrite(info);
}

std::string ScoreFileText() {
  const auto& call = CurrentCall();
  const auto& scores = Scores();
  const std::string end = "\r\n";
  std::string text = LineOneNumber(scores.OneEntryPerName) +
                     LineOneNumber(static_cast<int>(call.identity.score_order)) + LineOneNumber(0) +
                     LineOneNumber(call.identity.extra_score_count) +
                     LineOneNumber(scores.ScoreEntryCount) +
                     LineOneNumber(scores.ScoreFileKeptNumber) +
                     LineOneNumber(scores.ScoreFileShownNumber) + scores.ScoreFileNote + end;
  for (const std::string* line :
       {&scores.PlainBulletinPath, &scores.CodedBulletinPath, &scores.PreviousLeaderRecord,
        &scores.ScoreListTitle, &scores.ScoreListHeader1, &scores.ScoreListHeader2})
    text += *line + end;
  for (int row = 1; row <= call.settings.score_table_size; ++row)
    text += TableRow(row, kLocRow) + end;
  text += scores.ScoreListFooter + end;
  return text;
}

// A write outside a game's hold takes the lock for itself while it replaces the file.
void WriteScoreFile(std::string_view path) {
  const std::string text = ScoreFileText();
  // A table the door would refuse to read would stop every later game: the old one stays.
  if (static_cast<int64_t>(text.size()) >
      platform::DoorFileLimit(platform::DoorFileKind::kScoreTable))
    throw DoorFailure{kErrFileAccess, kLocWrite,
                      FileDetail(path, "would grow beyond " +
                                           util::NumberText(platform::DoorFileLimit(
                                               platform::DoorFileKind::kScoreTable)) +
                                           " bytes, so it is left as it was")};
  const std::string resolved = FileLayerPath(path, kLocWrite);
  if (!Holds(resolved) && CurrentCall().dos.file_sharing && FileExists(path) == 1) {
    ScoreFileHold hold(path);
    ReplaceFile(resolved, path, text, kLocWrite);
    return;
  }
  ReplaceFile(resolved, path, text, kLocWrite);
}

ScoreFileHold::ScoreFileHold(std::string_view path) {
  if (!CurrentCall().dos.file_sharing) return;
  const std::string resolved = FileLayerPath(path, kLocHold);
  if (Holds(resolved)) return;
  // A missing table stops the door before its lock file is made.
  struct stat table {};
  if (stat(resolved.c_str(), &table) != 0 && (errno == ENOENT || errno == ENOTDIR))
    StopForMissingFile(path);
  auto& scores = Scores();
  scores.held_lock = LockRecording(resolved, path, kLocHold);
  scores.held_path = resolved;
  holding_ = true;
  RemoveLeftovers(resolved);
}

ScoreFileHold::~ScoreFileHold() {
  if (!holding_) return;
  auto& scores = Scores();
  scores.held_lock = FileHandle();
  scores.held_path.clear();
}

}  // namespace hostkit
