// The end of a game on a hostile score table: the first byte chooses the game's score settings
// and which bulletins are on, the next two lines are the caller's name and score, the rest is
// the score file (its bulletin names are put in the scratch folder). Recording the game merges
// it into the table and writes both bulletins and the table. The table written reads back as
// the one recorded; each bulletin is the table recorded, laid out row by row. The names the
// list and bulletins show, and the list itself, have their own target (leader_list_fuzz): with
// them every input here cost four times as much.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "hostkit/scores/score_state.h"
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

// The score file with its bulletin names (lines 2 and 3) in the scratch folder, or empty.
std::string WithBulletinsHere(std::string_view file, uint8_t selector, std::string& plain,
                              std::string& coded) {
  const std::string folder = fuzz_support::ScratchFolder();
  plain = (selector & 0x40) != 0 ? folder + "/BULL.TXT" : "";
  coded = (selector & 0x80) != 0 ? folder + "/BULL.CLR" : "";
  std::vector<std::string> lines = fuzz_support::SplitAt(file, '\n', 4);
  while (lines.size() < 4) lines.emplace_back();
  lines[1] = plain + "\r";
  lines[2] = coded + "\r";
  return lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  std::vector<std::string> parts =
      fuzz_support::SplitAt(fuzz_support::AsText(data + 1, size - 1), '\n', 3);
  while (parts.size() < 3) parts.emplace_back();
  std::string plain;
  std::string coded;
  const std::string table_path = fuzz_support::ScratchFolder() + "/TWINCLUE.SCR";
  fuzz_support::WriteFile(table_path, WithBulletinsHere(parts[2], selector, plain, coded));
  std::remove(plain.c_str());
  std::remove(coded.c_str());

  testing_support::FakeCall call;
  auto& shared = call.shared();
  shared.GameBaseName = "TWINCLUE";
  shared.ScoreKind = static_cast<int16_t>(1 + selector % 3);
  shared.ScoreOrder = static_cast<int16_t>(selector / 3 % 3 - 1);
  shared.ExtraScoreCount = static_cast<int16_t>(selector / 9 % 4);
  shared.FileSharing = 1;
  shared.DefaultScoreRecord = kSpareRecord;
  shared.ScoreFilePath = table_path;
  shared.LeaderFilePath = table_path;
  shared.PromptFilePath = PromptFile();
  shared.UserName = hostkit::util::UpperCase(parts[0]);
  const double score = hostkit::util::LeadingNumber(parts[1]);
  shared.CallerScore = std::isfinite(score) ? score : 0;
  shared.ExtraScoreValue1 = " 1";
  shared.ExtraScoreValue2 = " 2";

  if (!fuzz_support::RunsThrough([] { hostkit::StoreGameResult(); })) return 0;
  auto& scores = call.call().scores;
  const std::string written = fuzz_support::ReadFile(table_path);
  Check(written == hostkit::ScoreFileText(), "the table written is the table recorded");
  const auto recorded = scores.ScoreTable;
  Check(fuzz_support::RunsThrough([&] { hostkit::TakeScoreFileText(written); }),
        "the table written reads");
  for (int row = 1; row <= 12; ++row)
    Check(scores.ScoreTable[static_cast<size_t>(row)] == recorded[static_cast<size_t>(row)],
          "the table written reads back as recorded");

  hostkit::BuildListHeaderLines();
  if (!plain.empty())
    Check(fuzz_support::ReadFile(plain) == hostkit::PlainBulletinText(),
          "the plain bulletin shows the table recorded");
  if (!coded.empty()) {
    const std::string bulletin = fuzz_support::ReadFile(coded);
    Check(bulletin == hostkit::CodedBulletinText(), "the coded bulletin shows the table recorded");
  }
  return 0;
}
