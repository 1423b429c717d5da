// The score record written then read: a caller's result with any name, extra values and file
// name goes into the table, the table into the file's text, and the text back into a fresh
// call, where decoding the row gives back every field as the record can hold it (commas are
// the only change the record may make) and no other row or line of the file has moved.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <string>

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

// The caller's result as the game and start-up leave it.
struct Result {
  double score = 0;
  std::string name, extra1, extra2, extra3, game_file;
  int16_t spare = 0;
  int16_t plays = 0;
};

// A call with the game's score settings and a table of placeholder rows.
void Prepare(testing_support::FakeCall& call) {
  auto& door = call.call();
  door.identity.score_kind = hostkit::ScoreKind::kNormal;
  door.identity.score_order = hostkit::ScoreOrder::kHighestFirst;
  door.identity.extra_score_count = 3;
  door.settings.default_score_record = kSpareRecord;
  auto& scores = call.call().scores;
  for (int row = 1; row <= 13; ++row) scores.ScoreTable[static_cast<size_t>(row)] = kSpareRecord;
  scores.ScoreListTitle = "TITLE";
  scores.ScoreListFooter = "FOOTER";
}

// True when the text can stand in a field: it cannot end the field or the file's line, and
// holds no byte that a terminal takes as a control (below 32, 127, 128-159).
bool FitsAField(std::string_view text) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == ',' || code < 32 || code == 127 || (code >= 0x80 && code <= 0x9F)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider provider(data, size);
  Result result;
  result.name = provider.ConsumeRandomLengthString(200);
  result.extra1 = provider.ConsumeRandomLengthString(40);
  result.extra2 = provider.ConsumeRandomLengthString(40);
  result.extra3 = provider.ConsumeRandomLengthString(40);
  result.game_file = provider.ConsumeRandomLengthString(40);
  result.spare = provider.ConsumeIntegral<int16_t>();
  result.plays = provider.ConsumeIntegral<int16_t>();
  // Scores are tens from the game, or whatever a score file gave back at start-up.
  result.score = provider.ConsumeBool() ? provider.ConsumeIntegral<int32_t>() * 10.0
                                        : provider.ConsumeFloatingPoint<double>();
  if (!std::isfinite(result.score)) return 0;

  std::string written;
  std::string record;
  {
    testing_support::FakeCall call;
    Prepare(call);
    auto& door = call.call();
    auto& scores = call.call().scores;
    door.result.score = result.score;
    door.caller.user_name = result.name;
    door.result.extra_values[0] = result.extra1;
    door.result.extra_values[1] = result.extra2;
    door.result.extra_values[2] = result.extra3;
    scores.CallerGameFile = result.game_file;
    scores.RecordSpareNumber = result.spare;
    scores.CallerPlayCount = result.plays;
    record = hostkit::BuildCallerRecord();
    scores.ScoreTable[5] = record;
    written = hostkit::ScoreFileText();
  }
  Check(hostkit::SortKey(record) == result.score, "a record's sort key is its score");
  for (const std::string& text :
       {result.name, result.extra1, result.extra2, result.extra3, result.game_file})
    Check(FitsAField(hostkit::FieldText(text)), "a field text holds no comma or control byte");

  testing_support::FakeCall call;
  Prepare(call);
  auto& scores = call.call().scores;
  for (int row = 1; row <= 12; ++row) scores.ScoreTable[static_cast<size_t>(row)].clear();
  Check(fuzz_support::RunsThrough([&] { hostkit::TakeScoreFileText(written); }),
        "the written file reads");
  Check(scores.ScoreTable[5] == record, "the record comes back from the file whole");
  for (int row = 1; row <= 12; ++row)
    if (row != 5)
      Check(scores.ScoreTable[static_cast<size_t>(row)] == kSpareRecord, "no other row moved");
  Check(scores.ScoreListTitle == "TITLE" && scores.ScoreListFooter == "FOOTER",
        "no line of the file moved");

  Check(fuzz_support::RunsThrough([] { hostkit::DecodeScoreRecord(5); }), "the record decodes");
  Check(scores.RowName == hostkit::NameTheTableHolds(hostkit::FieldText(result.name)),
        "the name comes back, cut to what the table holds");
  Check(scores.RowExtra1 == hostkit::FieldText(result.extra1) &&
            scores.RowExtra2 == hostkit::FieldText(result.extra2) &&
            scores.RowExtra3 == hostkit::FieldText(result.extra3),
        "the extra values come back");
  Check(scores.RowGameFile == hostkit::FieldText(result.game_file), "the file name comes back");
  Check(scores.RecordSpareNumber == result.spare, "the spare number comes back");
  Check(scores.RowPlayCount == result.plays, "the play count comes back");
  Check(scores.RowDate == "03-14-1995", "the record carries today's date");
  Check(hostkit::SortKey(scores.RowScoreText) == result.score, "the score comes back");
  return 0;
}
