// The score file reader on hostile files: the first byte chooses the game's score settings and
// whether the file is read from disk, the rest is the file. A file that reads must keep every
// line the door does not own byte for byte, write back a file that reads as the same table, and
// let each row be decoded (or fail as a run-time failure) without touching the row.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr const char* kSpareRecord = "0,Nobody yet,0,0,,,1,,0,01-01-1980";

// The file's lines as the reader sees them: cut at LF, one CR before it dropped.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string line(text.substr(0, end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Sets up a call with the game's score settings from the selector byte.
void Prepare(testing_support::FakeCall& call, uint8_t selector) {
  auto& door = call.call();
  door.identity.base_name = "TWINCLUE";
  door.identity.score_kind = static_cast<hostkit::ScoreKind>(1 + selector % 3);
  door.identity.score_order = static_cast<hostkit::ScoreOrder>(selector / 3 % 3 - 1);
  door.identity.extra_score_count = static_cast<int>(selector / 9 % 4);
  door.dos.file_sharing = 1;
  door.settings.default_score_record = kSpareRecord;
  door.settings.score_file_path = fuzz_support::ScratchFolder() + "/TWINCLUE.SCR";
  door.settings.leader_file_path = fuzz_support::ScratchFolder() + "/TWINCLUE.LDR";
}

// Everything a read leaves in the call.
struct Table {
  std::vector<std::string> texts;
  std::vector<int64_t> numbers;
  bool operator==(const Table&) const = default;
};

// The table and texts the call holds after a read.
Table Snapshot(testing_support::FakeCall& call) {
  const auto& scores = call.call().scores;
  const auto& door = call.call();
  Table table;
  table.texts.assign(scores.ScoreTable.begin(), scores.ScoreTable.end());
  for (const std::string* text :
       {&scores.PlainBulletinPath, &scores.CodedBulletinPath, &scores.PreviousLeaderRecord,
        &scores.ScoreListTitle, &scores.ScoreListHeader1, &scores.ScoreListHeader2,
        &scores.ScoreListFooter, &scores.ScoreFileNote})
    table.texts.push_back(*text);
  table.numbers = {scores.OneEntryPerName, scores.ScoreEntryCount, scores.ScoreFileKeptNumber,
                   scores.ScoreFileShownNumber, static_cast<int>(door.identity.score_order)};
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  const std::string_view text = fuzz_support::AsText(data + 1, size - 1);
  const bool from_disk = selector >= 128;

  testing_support::FakeCall call;
  Prepare(call, selector);
  const bool read = fuzz_support::RunsThrough([&] {
    if (!from_disk) return hostkit::TakeScoreFileText(text);
    const std::string path = hostkit::TableFilePath();
    fuzz_support::WriteFile(path, text);
    hostkit::ReadScoreFile(path);
  });
  const std::vector<std::string> lines = Lines(text);
  if (!read) return 0;

  // The lines the door does not own come through as they were.
  const auto& scores = call.call().scores;
  Check(lines.size() >= 20, "a file of fewer than 20 lines is not read");
  Check(scores.PlainBulletinPath == lines[1] && scores.CodedBulletinPath == lines[2] &&
            scores.PreviousLeaderRecord == lines[3] && scores.ScoreListTitle == lines[4] &&
            scores.ScoreListHeader1 == lines[5] && scores.ScoreListHeader2 == lines[6] &&
            scores.ScoreListFooter == lines[19],
        "the texts of lines 2-7 and 20 are kept as read");
  for (int row = 1; row <= 12; ++row)
    Check(scores.ScoreTable[static_cast<size_t>(row)] == lines[static_cast<size_t>(6 + row)],
          "each row is kept as read");
  Check(scores.ScoreTable[13] == kSpareRecord, "the spare row holds the default record");

  // What is written reads back as the same table, and writes the same file again.
  const Table first = Snapshot(call);
  const std::string written = hostkit::ScoreFileText();
  Check(Lines(written).size() == 20, "the written file has 20 lines");
  testing_support::FakeCall again;
  Prepare(again, selector);
  Check(fuzz_support::RunsThrough([&] { hostkit::TakeScoreFileText(written); }),
        "a written file reads");
  Check(Snapshot(again) == first, "a written file reads as the same table");
  Check(hostkit::ScoreFileText() == written, "a written file writes the same file");

  // Each row decodes, or fails as the door's failure; the row itself is not touched.
  for (int16_t row = 1; row <= 13; ++row) {
    const std::string before = again.call().scores.ScoreTable[static_cast<size_t>(row)];
    fuzz_support::RunsThrough([&] { hostkit::DecodeScoreRecord(row); });
    Check(again.call().scores.ScoreTable[static_cast<size_t>(row)] == before,
          "decoding leaves the row");
    Check(again.call().scores.RowName.find(',') == std::string::npos,
          "a decoded name holds no comma");
  }
  return 0;
}
