// The leader list after a game on a hostile score table: the first byte chooses the game's
// score settings, the next two lines are the caller's name and score, the rest is the score
// file (the input of game_end_fuzz, whose seeds work here). The game is merged into the table
// as the door merges it, in memory (game_end_fuzz checks the files written), and one table in
// four is shown as the list to its pause. Every shown name is the name's start with control bytes
// as '?', holds no control byte and fits its column beside the score; the list is shown whatever
// the table holds.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_state.h"
#include "hostkit/scores/score_table.h"
#include "hostkit/util/strings.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr const char* kSpareRecord = "0,Nobody yet,0,0,,,1,,0,01-01-1980";

// A prompt-text file with the list's lines: colour codes, a short code and an escape sequence
// among the colour lines, the header lines with their placeholders.
const std::string& PromptFile() {
  static const std::string path = [] {
    std::string text;
    for (int n = 1; n <= 100; ++n) {
      std::string line = "Line " + std::to_string(n);
      if (n == 3) line = "@X07";
      if (n >= 4 && n <= 12)
        line = n == 7 ? "@0C@" : n == 8 ? "\x1b[1;36m" : "@X0" + std::string(1, "ABCDEF"[n % 6]);
      if (n == 13) line = "[any key]";
      if (n == 32) line = "Scores as of @DATE@ @TIME@";
      if (n == 33) line = "Season @OPTEXT@";
      if (n == 35) line = "Last leader: @PREVIOUSLEADERNAME@ with @PREVIOUSLEADERSCORE@";
      text += line + "\r\n";
    }
    const std::string file = fuzz_support::ScratchFolder() + "/HOSTKIT.TXT";
    fuzz_support::WriteFile(file, text);
    return file;
  }();
  return path;
}

// The name of the record decoded last, as every bulletin and the list show it.
void CheckShownName() {
  const auto& scores = hostkit::Scores();
  const std::string shown = hostkit::RowShownName();
  for (const char c : shown) {
    const auto code = static_cast<unsigned char>(c);
    Check(code >= 32 && code != 127 && (code < 0x80 || code > 0x9F),
          "a shown name holds no control byte", shown);
  }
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
  const uint8_t selector = data[0];
  std::vector<std::string> parts =
      fuzz_support::SplitAt(fuzz_support::AsText(data + 1, size - 1), '\n', 3);
  while (parts.size() < 3) parts.emplace_back();

  testing_support::FakeCall call;
  auto& shared = call.shared();
  shared.GameBaseName = "TWINCLUE";
  shared.ScoreKind = static_cast<int16_t>(1 + selector % 3);
  shared.ScoreOrder = static_cast<int16_t>(selector / 3 % 3 - 1);
  shared.ExtraScoreCount = static_cast<int16_t>(selector / 9 % 4);
  shared.FileSharing = 1;
  shared.DefaultScoreRecord = kSpareRecord;
  shared.PromptFilePath = PromptFile();
  shared.UserName = hostkit::util::UpperCase(parts[0]);
  const double score = hostkit::util::LeadingNumber(parts[1]);
  shared.CallerScore = std::isfinite(score) ? score : 0;
  shared.ExtraScoreValue1 = " 1";
  shared.ExtraScoreValue2 = " 2";

  auto& scores = call.call().scores;
  if (!fuzz_support::RunsThrough([&] {
        hostkit::TakeScoreFileText(parts[2]);
        if (scores.OneEntryPerName == 1)
          scores.CallerScoreSlot = hostkit::FindScoreEntry(shared.UserName);
        hostkit::UpdateScoreTable();
      }))
    return 0;

  for (int16_t row = 1; row <= 12; ++row) {
    if (!fuzz_support::RunsThrough([row] { hostkit::DecodeScoreRecord(row); })) continue;
    CheckShownName();
  }

  // The list, with a key for its pause, for one table in four: it prints some forty texts through
  // the local screen, which would slow every run fourfold.
  if ((selector & 0x30) != 0x30) return 0;
  call.line().Receive(" ", 1);
  fuzz_support::RunsThrough([] { hostkit::ShowScoreList(); });
  return 0;
}
