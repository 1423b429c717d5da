// The whole program, in process on the fake machine, from a fuzzed drop file, command line, score
// table and caller: start-up, the opening screen, the instructions in the viewer, the games,
// the score table and list, the error trap. The first byte chooses the drop file's name, how
// small the line's send buffer is and how slowly the caller takes what is sent; the rest is cut
// at NUL bytes into the drop file, the words after the configuration file's name, the table
// (empty: the sample table) and the caller's part: pieces, each a pause in tenths of a second
// (its top bit also steps the wall clock there), a length and the bytes the caller types.
//
// The call must end (a door that waits on with nobody there stops the fake clock); a table the
// call wrote must read back; and the caller receives nothing but the door's own bytes (and the
// sysop's texts, which the door folder's files hold and the table's title lines): text,
// CR, LF, backspace, the bell, the form feed of a screen without ANSI, and escape sequences of
// the door's own form (ESC [, numbers and semicolons, a final letter; the music of ESC [ M up
// to its SO), of which only the last may be cut off (by a send given up with the caller) -
// never another control byte or DEL, whatever the files, names or typing held. Bytes 128-255
// are the PC character set's letters and signs, which the door sends as they are.
// WHOLE_CALL_SHOW=1 in the environment prints what the caller received.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "fuzz/support/plain_schedule.h"
#include "game/entry.h"
#include "game/identity.h"
#include "hostkit/call.h"
#include "hostkit/scores/score_file.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr const char* kDropNames[] = {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF", "CHAIN.TXT"};

// A copy of a file of the door's own folder in the source tree.
std::string SampleFile(const std::string& name) {
  return fuzz_support::ReadFile(std::string(TWINCLUE_SOURCE_DIR) + "/data/" + name);
}

// A 27-byte puzzle record.
std::string Record(std::string text) {
  text.resize(25, ' ');
  return text + "\r\n";
}

// The door folder, made once: the puzzle database, the help text and the prompt texts, and
// LIB naming it.
const std::string& DoorFolder() {
  static const std::string folder = [] {
    const std::string path = fuzz_support::ScratchFolder() + "/door";
    mkdir(path.c_str(), 0700);
    fuzz_support::WriteFile(path + "/TWINCLUE",
                            Record("SALT PEPPER") + Record("KNIFE FORK") + Record("BREAD BUTTER"));
    fuzz_support::WriteFile(path + "/TWINCLUE.HLP", SampleFile("TWINCLUE.HLP"));
    fuzz_support::WriteFile(path + "/HOSTKIT.TXT", SampleFile("HOSTKIT.TXT"));
    setenv("LIB", path.c_str(), 1);
    for (const char* name : {"NODE", "DRIVE", "DIRECTORY", "FOSSIL", "PORT", "IRQ", "PORTDEV"})
      unsetenv(name);
    return path;
  }();
  return folder;
}

// The table with its bulletin names (lines 2 and 3) put in the door folder or left empty, as
// the selector says (a name from the fuzzed table could name any file of this machine), and the
// list's title, headings and footer (lines 5 to 7 and 20, after the table's twelve rows) the
// sample's: they are the sysop's own texts, shown as they are, colour sequences and all, as the
// prompt texts are.
std::string WithSysopLines(const std::string& table, uint8_t selector) {
  constexpr size_t kFooter = 19;
  std::vector<std::string> lines = fuzz_support::SplitAt(table, '\n', kFooter + 2);
  // A shorter table is refused before any of it is shown.
  if (lines.size() <= kFooter) return table;
  static const std::vector<std::string> sample =
      fuzz_support::SplitAt(SampleFile("TWINCLUE.SCR"), '\n', kFooter + 2);
  lines[1] = (selector & 0x40) != 0 ? "BULL.TXT\r" : "\r";
  lines[2] = (selector & 0x80) != 0 ? "BULL.CLR\r" : "\r";
  for (size_t n : {4, 5, 6, 19}) lines[n] = sample[n];
  std::string text = lines[0];
  for (size_t n = 1; n < lines.size(); ++n) text += "\n" + lines[n];
  return text;
}

// Words of the command line: the fuzzed text cut at blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words{"TWINCLUE.CFG"};
  size_t at = 0;
  while (at < text.size() && words.size() < 20) {
    const size_t end = text.find(' ', at);
    const std::string word = text.substr(at, end == std::string::npos ? end : end - at);
    if (!word.empty()) words.push_back(word);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return words;
}

// True when the bytes sent to the caller hold nothing but the door's own: printable text,
// 8-bit text, CR, LF, backspace, the bell, the form feed and the door's escape sequences.
bool OnlyOwnBytes(std::string_view sent, size_t& bad) {
  for (size_t i = 0; i < sent.size(); ++i) {
    const auto c = static_cast<unsigned char>(sent[i]);
    bad = i;
    if (c >= 0x20 && c != 0x7F) continue;
    if (c == '\r' || c == '\n' || c == '\b' || c == '\a' || c == '\f') continue;
    if (c != 0x1B) return false;
    if (i + 1 >= sent.size()) return true;
    if (sent[i + 1] != '[') return false;
    size_t j = i + 2;
    while (j < sent.size() && ((sent[j] >= '0' && sent[j] <= '9') || sent[j] == ';')) ++j;
    if (j >= sent.size()) return true;
    const char final_byte = sent[j];
    if (!((final_byte >= 'A' && final_byte <= 'Z') || (final_byte >= 'a' && final_byte <= 'z')))
      return false;
    if (final_byte == 'M' && j == i + 2) {
      // Music: its notes are text, up to the SO that ends it.
      ++j;
      while (j < sent.size() && sent[j] >= 0x20 && sent[j] < 0x7F) ++j;
      if (j >= sent.size()) return true;
      if (sent[j] != 0x0E) return false;
    }
    i = j;
  }
  return true;
}

// True when a fresh call of the game takes the table's text.
bool TableReads(const std::string& text) {
  testing_support::FakeCall check;
  twinclue::SetGameIdentity();
  check.call().dos.file_sharing = true;
  return fuzz_support::RunsThrough([&] { hostkit::TakeScoreFileText(text); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 2048) return 0;
  const uint8_t selector = data[0];
  std::vector<std::string> parts =
      fuzz_support::SplitAt(fuzz_support::AsText(data + 1, size - 1), '\0', 4);
  while (parts.size() < 4) parts.emplace_back();

  const std::string& folder = DoorFolder();
  const std::string drop_name = kDropNames[selector & 3];
  for (const char* name : {"DOOR32.SYS", "DOOR.SYS", "DORINFO1.DEF", "CHAIN.TXT", "BULL.TXT",
                           "BULL.CLR", "HOSTKIT.ERR", "TWINCLUE.LDR"})
    std::remove((folder + "/" + name).c_str());
  fuzz_support::WriteFile(folder + "/" + drop_name, parts[0]);
  fuzz_support::WriteFile(folder + "/TWINCLUE.CFG",
                          drop_name + "\r\nThe Lantern BBS\r\nRobin Keeper\r\n");
  const std::string table =
      WithSysopLines(parts[2].empty() ? SampleFile("TWINCLUE.SCR") : parts[2], selector);
  fuzz_support::WriteFile(folder + "/TWINCLUE.SCR", table);

  testing_support::FakeCall fake;
  fake.MakeRemote();
  auto& line = fake.line();
  line.SetCarrierWatch(0);
  fake.call().guard.port_opened = false;
  // The call's values as the program starts, for start-up to fill in.
  auto& door = fake.call();
  door.identity = {};
  door.result = {};
  door.caller = {};
  door.settings = {};
  door.dos = {};
  door.time_rules = {};
  door.output = {};
  door.requests = {};
  door.pauses = {};
  // A send buffer of 16 to 1,024 bytes, which the caller empties every 10 to 40 ms.
  line.LimitSendRoom(size_t{16} << 2 * (selector >> 2 & 3), 0.01 * (1 + (selector >> 4 & 3)));

  // The caller's typing, piece by piece, with the clock steps between.
  const std::string& typing = parts[3];
  double at_seconds = 0;
  for (size_t at = 0; at + 2 <= typing.size();) {
    const auto pause = static_cast<uint8_t>(typing[at]);
    const size_t length = static_cast<uint8_t>(typing[at + 1]);
    at += 2;
    at_seconds += 0.1 * (pause & 0x7F);
    if ((pause & 0x80) != 0)
      fake.clock().SetTimeOfDayAfter(at_seconds,
                                     (pause * 673 + static_cast<int>(length) * 97) % 86400);
    line.Receive(typing.substr(at, length), at_seconds);
    at += std::min(length, typing.size() - at);
  }

  // The board starts the door in its folder; the fuzzer's own paths may be relative to where
  // it was started.
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(folder.c_str()) != 0) std::abort();
  twinclue::TwinClueMain(Words(parts[1]));
  if (fchdir(here) != 0) std::abort();
  close(here);

  size_t bad = 0;
  const std::string sent = line.sent();
  if (std::getenv("WHOLE_CALL_SHOW") != nullptr)
    std::fprintf(stderr, "%s\n(%d waits for room)\n", sent.c_str(), line.room_waits());
  Check(OnlyOwnBytes(sent, bad), "the caller receives only the door's own bytes",
        sent.substr(bad < 40 ? 0 : bad - 40, 80));
  const std::string written = fuzz_support::ReadFile(folder + "/TWINCLUE.SCR");
  if (written != table) Check(TableReads(written), "a table the call wrote reads back", written);
  return 0;
}
