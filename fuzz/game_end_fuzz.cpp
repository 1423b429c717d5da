// The end of a game on a hostile score table: the first byte chooses the game's score settings
// and which bulletins are on, the next two lines are the caller's name and score, the rest is
// the score file (its bulletin names are put in the scratch folder). Recording the game merges
// it into the table and writes both bulletins and the table. The table written reads back as
// the one recorded; each bulletin is the table recorded, laid out row by row. The names the
// list and bulletins show, and the list itself, have their own target (leader_list_fuzz): with
// them every input here cost four times as much.
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/game_end_input.h"
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/score_state.h"
#include "hostkit/scores/bulletins.h"
#include "hostkit/scores/leader_list.h"
#include "hostkit/scores/record_game.h"
#include "hostkit/scores/score_file.h"
#include "hostkit/scores/score_record.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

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
  const fuzz_support::GameEndInput input = fuzz_support::ReadGameEndInput(data, size);
  const uint8_t selector = input.selector;
  std::string plain;
  std::string coded;
  const std::string table_path = fuzz_support::ScratchFolder() + "/TWINCLUE.SCR";
  fuzz_support::WriteFile(table_path, WithBulletinsHere(input.table, selector, plain, coded));
  std::remove(plain.c_str());
  std::remove(coded.c_str());

  testing_support::FakeCall call;
  auto& door = call.call();
  fuzz_support::SetUpGameEnd(door, input);
  door.settings.score_file_path = table_path;
  door.settings.leader_file_path = table_path;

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
