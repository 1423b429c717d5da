// Fuzz target for modem control on the fake machine: a modem that answers anything, at any pace,
// then the hang-up, a tune and a change of screen width. The wait for "OK" ends at the first O
// and K in a row that come within its three seconds, leaving every byte after them, and shows
// the timeout line when none come in time; the hang-up drops DTR and sends exactly the two
// commands where there is a modem; the tune and the width change send exactly their sequences.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
// The wait loops give every input thousands of features: the entropic schedule's bookkeeping
// over them took two thirds of the run (2,300 inputs a second against 8,300 without).
#include "fuzz/support/plain_schedule.h"
#include "hostkit/call.h"
#include "hostkit/input/modem.h"
#include "hostkit/machine.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;

constexpr char kTimeoutText[] = "MODEM TIMED OUT";
constexpr int kTimeoutLine = 55;
// A modem's answer is a few lines: more bytes only make each input slower.
constexpr size_t kMostAnswerBytes = 64;

// HOSTKIT.TXT for every input: numbered lines up to the modem's timeout line, which is known
// (read afresh by each input that times out, so no longer than it needs to be).
const std::string& PromptFile() {
  static const std::string path = [] {
    std::string text;
    for (int n = 1; n <= kTimeoutLine; ++n)
      text +=
          (n == kTimeoutLine ? std::string(kTimeoutText) : "Line " + std::to_string(n)) + "\r\n";
    const std::string file = fuzz_support::ScratchFolder() + "/HOSTKIT.TXT";
    fuzz_support::WriteFile(file, text);
    return file;
  }();
  return path;
}

struct Arrival {
  char byte;
  double at_seconds;
};

}  // namespace

// Input: a byte of settings (bit 0: the line has a modem; bit 1: music goes to the caller; bits
// 2-3: the local music option; bits 4-5: the width asked, 40, 80, 79 or 40; bit 6: an ANSI
// caller), then the modem's answer in pieces, each a delay in tenths of a second, a length and
// that many bytes (the first 64 bytes count).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  testing_support::FakeCall call;
  call.MakeRemote((settings & 0x40) != 0 ? 1 : 0);
  auto& door = call.call();
  door.dos.multitasker_present = 1;
  door.settings.prompt_file_path = PromptFile();
  auto& line = call.line();
  line.set_has_modem((settings & 1) != 0);

  std::vector<Arrival> answer;
  double at = 0;
  for (size_t i = 1; i + 2 <= size && answer.size() < kMostAnswerBytes;) {
    at += data[i] / 10.0;
    const size_t length =
        std::min({size_t{data[i + 1]}, size - i - 2, kMostAnswerBytes - answer.size()});
    const std::string piece(reinterpret_cast<const char*>(data + i + 2), length);
    line.Receive(piece, at);
    for (char c : piece) answer.push_back({c, at});
    i += 2 + length;
  }
  // The first K right after an O.
  size_t ok_at = answer.size();
  for (size_t k = 1; k < answer.size(); ++k)
    if (answer[k - 1].byte == 'O' && answer[k].byte == 'K') {
      ok_at = k;
      break;
    }

  Check(fuzz_support::RunsThrough([] { hostkit::AwaitModemOk(); }), "the wait for OK returns");
  const bool timed_out = call.console().output().find(kTimeoutText) != std::string::npos;
  Check(line.control_events().size() >= 2 && line.control_events()[0] == "RTS1" &&
            line.control_events()[1] == "DTR1",
        "the wait raises RTS and DTR first");
  if (ok_at < answer.size() && answer[ok_at].at_seconds <= 3.0)
    Check(!timed_out, "an OK within three seconds ends the wait");
  if (ok_at == answer.size() || answer[ok_at].at_seconds >= 4.0)
    Check(timed_out, "without an OK in time the wait shows the timeout line");
  if (!timed_out) {
    Check(ok_at < answer.size(), "the wait ends early only on an OK");
    size_t left = 0;
    call.clock().AdvanceSeconds(at + 1);
    for (; line.DataWaiting(); ++left) line.ReadByte();
    Check(left == answer.size() - ok_at - 1, "every byte after the OK is left for later");
  }

  const size_t events = line.control_events().size();
  line.ClearSent();
  Check(fuzz_support::RunsThrough([] {
          hostkit::HangUp();
          hostkit::FlushOutput();
        }),
        "the hang-up returns");
  const std::string commands = "+++AT" + hostkit::kLineEnd + "+++ATH1" + hostkit::kLineEnd;
  Check(line.sent() == (line.HasModem() ? commands : std::string()),
        "the hang-up sends the two commands exactly where there is a modem", line.sent());
  Check(line.control_events().size() == events + 1 && line.control_events().back() == "DTR0",
        "the hang-up drops DTR, once");
  Check(line.carrier_watch() == 0, "the hang-up stops watching the carrier");
  if (!line.HasModem()) Check(!line.DataWaiting(), "what had come is purged");

  std::string tune;
  for (size_t i = 0; i < answer.size() && tune.size() < 64; ++i) tune += answer[i].byte;
  door.settings.music_enabled = (settings & 2) != 0 ? 1 : 0;
  door.settings.music_option = static_cast<hostkit::SysopChoice>((settings >> 2) & 3);
  line.ClearSent();
  Check(fuzz_support::RunsThrough([&] {
          hostkit::PlayMusic(tune);
          hostkit::FlushOutput();
        }),
        "a tune plays through");
  const bool local_tune =
      door.settings.music_option != hostkit::SysopChoice::kOff &&
      (door.settings.music_option == hostkit::SysopChoice::kOn || door.settings.music_enabled == 1);
  Check(call.speaker().tunes ==
            (local_tune ? std::vector<std::string>{tune} : std::vector<std::string>{}),
        "the tune plays locally as the music settings say");
  const std::string music_sent =
      door.settings.music_enabled == 1
          ? hostkit::kEscapeChar + "[MB" + tune + "\x0e" + hostkit::kEscapeChar + "[m"
          : std::string();
  Check(line.sent() == music_sent, "the caller gets the tune as ANSI music, when enabled",
        line.sent());

  constexpr int16_t kWidths[] = {40, 80, 79, 40};
  const int16_t width = kWidths[(settings >> 4) & 3];
  const int16_t before = door.output.screen_width;
  line.ClearSent();
  Check(fuzz_support::RunsThrough([&] {
          hostkit::SetScreenWidth(width);
          hostkit::FlushOutput();
        }),
        "a width change goes through");
  std::string mode_sent;
  if (width != before && (width == 40 || width == 80)) {
    const bool colour = door.caller.ansi_enabled == 1;
    mode_sent = hostkit::kEscapeChar +
                (width == 40 ? (colour ? "[=1h" : "[=0h") : (colour ? "[=3h" : "[=2h"));
  }
  Check(line.sent() == mode_sent, "the width change sends its mode, only for a real change",
        line.sent());
  Check(door.output.screen_width == (mode_sent.empty() ? before : width),
        "the width follows what was sent");
  return 0;
}
