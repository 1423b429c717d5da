// The leader list after a game on a hostile score table: the first byte chooses the game's
// score settings, the next two lines are the caller's name and score, the rest is the score
// file (the input of game_end_fuzz, whose seeds work here). The game is merged into the table
// as the door merges it, in memory (game_end_fuzz checks the files written), and one table in
// eight is shown as the list to its pause. Every shown name is the name's start with control bytes
// as '?', holds no control byte and fits its column beside the score, and the score and extra
// columns hold none either; the list is shown whatever the table holds.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/game_end_input.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_table.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

// The name of the record decoded last, as every bulletin and the list show it.
void CheckShownName() {
  const auto& scores = hostkit::Scores();
  const std::string shown = hostkit::RowShownName();
  const auto check_text = [](const std::string& text) {
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      Check(code >= 32 && code != 127 && (code < 0x80 || code > 0x9F),
            "a shown name, score and column hold no control byte", text);
    }
  };
  check_text(shown);
  check_text(hostkit::RowPaddedScore());
  check_text(hostkit::RowExtraColumns());
  Check(shown.size() + scores.RowScoreText.size() <= 40 || shown.empty(),
        "a shown name leaves its column to the score", shown);
  bool start = shown.size() <= scores.RowName.size();
  for (size_t i = 0; start && i < shown.size(); ++i)
    start = shown[i] == scores.RowName[i] || shown[i] == '?';
  Check(start, "a shown name is the name's start, control bytes as '?'", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fuzz_support::GameEndInput input = fuzz_support::ReadGameEndInput(data, size);
  const uint8_t selector = input.selector;

  testing_support::FakeCall call;
  auto& door = call.call();
  fuzz_support::SetUpGameEnd(door, input);

  auto& scores = call.call().scores;
  if (!fuzz_support::RunsThrough([&] {
        hostkit::TakeScoreFileText(input.table);
        if (scores.OneEntryPerName == 1)
          scores.CallerScoreSlot = hostkit::FindScoreEntry(door.caller.user_name);
        hostkit::UpdateScoreTable(hostkit::CallerResult());
      }))
    return 0;

  for (int16_t row = 1; row <= 12; ++row) {
    if (!fuzz_support::RunsThrough([row] { hostkit::DecodeScoreRecord(row); })) continue;
    CheckShownName();
  }

  // The list, with the sysop's key for its pause (a second on, past the flush of keys typed
  // ahead), for one table in eight: it prints some forty texts through the local screen and its
  // cursor model, which shown for one in four still took half of the run.
  if ((selector & 0x70) != 0x70) return 0;
  call.console().Type(" ", 1);
  fuzz_support::RunsThrough([] { hostkit::ShowScoreList(); });
  return 0;
}
