// Every drop-file reader on hostile files: the first byte chooses the file's name (and so its
// format), the rest is the file. What the board wrote may be truncated, binary or endless;
// the reader must take what it can, keep callers' names free of control bytes, keep each
// format's fixed rules, and read a file with LF line ends as it reads the same file with CR LF.
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "hostkit/call.h"
#include "hostkit/startup/dropfiles/dropfile.h"
#include "tests/support/fake_platform.h"

namespace {

using fuzz_support::Check;
using Kind = hostkit::TransportChoice::Kind;

constexpr const char* kNames[] = {
    "PCBOARD.SYS",  "AUNTIE.SYS",   "DOOR.SYS",     "CALLINFO.BBS", "SFDOORS.DAT",  "USERINFO.DAT",
    "TRIBBS.SYS",   "CHAIN.TXT",    "DOOR32.SYS",   "DORINFO1.DEF", "DORINFOA.DEF", "DORINFO.DEF",
    "JUMPER07.DAT", "JUMPER00.DAT", "JUMPERAB.DAT", "JUMPER1.DAT",  "EXITINFO.BBS",
};
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// The fields a drop file may write, and the transport DOOR32.SYS chooses.
struct Outcome {
  bool read = false;
  std::string name;
  int32_t baud = 0;
  int16_t port = 0;
  int16_t node = 0;
  int16_t ansi = 0;
  int32_t seconds = 0;
  Kind kind = Kind::kNone;
  int fd = -1;
  int comm_type = -1;
  bool operator==(const Outcome&) const = default;
};

// Values no file is likely to give, so that a field a reader leaves alone shows.
constexpr int32_t kBaudBefore = 12345;
constexpr int16_t kPortBefore = 3;
constexpr int16_t kNodeBefore = 7;
constexpr int16_t kAnsiBefore = 5;
constexpr int32_t kSecondsBefore = 999;

// Reads the bytes as the named drop file on a fresh call.
Outcome Load(const std::string& name, std::string_view bytes) {
  testing_support::FakeCall call;
  auto& door = call.call();
  door.caller.user_name = "BEFORE";
  door.caller.baud_rate = kBaudBefore;
  door.settings.com_port = kPortBefore;
  door.caller.node_number = kNodeBefore;
  door.caller.ansi_enabled = kAnsiBefore;
  door.time_rules.allowed = hostkit::TimeRules::Seconds{kSecondsBefore};
  const std::string path = fuzz_support::ScratchFolder() + "/" + name;
  fuzz_support::WriteFile(path, bytes);
  door.settings.drop_file_path = path;
  Outcome outcome;
  outcome.read = fuzz_support::RunsThrough([] { hostkit::LoadDropFile(); });
  const auto& transport = call.call().transport;
  outcome.name = door.caller.user_name;
  outcome.baud = door.caller.baud_rate;
  outcome.port = door.settings.com_port;
  outcome.node = door.caller.node_number;
  outcome.ansi = door.caller.ansi_enabled;
  outcome.seconds = door.time_rules.allowed.count();
  outcome.kind = transport.kind;
  outcome.fd = transport.fd;
  outcome.comm_type = transport.door32_comm_type;
  return outcome;
}

// True when the text holds a byte below 32 or DEL, which would reach callers' screens.
bool HasControlBytes(std::string_view text) {
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code == 127) return true;
  }
  return false;
}

// The same file with every lone LF line end written as CR LF.
std::string WithCrLf(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

// The names of no known format: the file must be there, nothing in it is taken.
bool IsUnknown(std::string_view name) {
  return name == "DORINFO.DEF" || name == "EXITINFO.BBS" || name == "JUMPER1.DAT";
}

// The rules each format keeps whatever its file holds.
void CheckFormatRules(std::string_view name, const Outcome& got) {
  const bool binary = name == "PCBOARD.SYS" || name == "AUNTIE.SYS";
  const bool dorinfo = name.starts_with("DORINFO") && !IsUnknown(name);
  if (binary) {
    Check(got.name.size() <= 25, "a binary file's name is at most 25 bytes");
    Check(got.name.empty() || got.name.back() != ' ', "a binary file's name loses its blanks");
    Check(got.seconds % 60 == 0, "a binary file's time is whole minutes");
    Check(got.node >= 0 && got.node <= 255, "a binary file's node is one byte");
    Check(got.ansi == 0 || got.ansi == 1, "a binary file's ANSI flag is 0 or 1");
  }
  if (binary || name == "SFDOORS.DAT" || name == "USERINFO.DAT" || dorinfo)
    Check(got.baud != 0 || got.port == 0, "a speed of 0 makes the call local");
  if (name == "DOOR.SYS" || name == "CALLINFO.BBS" || dorinfo)
    Check(got.port >= 0 && got.port <= 9, "a port taken from one character is a digit");
  if (name == "CALLINFO.BBS")
    Check(got.baud == 0 || got.baud == 300 || got.baud == 1200 || got.baud == 2400 ||
              got.baud == 9600 || got.baud == 19200,
          "a CALLINFO.BBS speed is one of its codes");
  if (name == "USERINFO.DAT") Check(got.node == kNodeBefore, "USERINFO.DAT leaves the node");
  if (name == "CHAIN.TXT") Check(got.node == 1, "CHAIN.TXT is node 1");
  if (name.starts_with("JUMPER") && !IsUnknown(name))
    Check(got.node != 0, "a JUMPER file's node is never 0");
  if (name == "DORINFO1.DEF") Check(got.node == 1, "DORINFO1.DEF is node 1");
  if (name == "DORINFOA.DEF") Check(got.node == 0, "a letter in DORINFOn.DEF gives node 0");
  if (dorinfo) Check(got.ansi <= 1, "DORINFOn.DEF's ANSI flag is at most 1");
  if (name == "DOOR32.SYS") {
    Check(got.ansi == 0 || got.ansi == 1 || got.ansi == kAnsiBefore,
          "DOOR32.SYS's emulation gives ANSI 0 or 1");
    if (got.comm_type == 1 || got.comm_type == 2)
      Check(got.port != 0, "a remote DOOR32.SYS caller has a port");
    if (got.kind == Kind::kSocket) Check(got.comm_type == 2, "only telnet is a socket");
  } else {
    Check(got.kind == Kind::kNone && got.comm_type == -1, "only DOOR32.SYS chooses a transport");
  }
  if (IsUnknown(name)) {
    const Outcome untouched{true,        "BEFORE",       kBaudBefore, kPortBefore, kNodeBefore,
                            kAnsiBefore, kSecondsBefore, Kind::kNone, -1,          -1};
    Check(got == untouched, "a file of no known format changes nothing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % kNameCount];
  const std::string_view bytes = fuzz_support::AsText(data + 1, size - 1);
  const Outcome got = Load(name, bytes);
  Check(!HasControlBytes(got.name), "a caller's name holds no control bytes");
  if (got.read) CheckFormatRules(name, got);

  const bool binary = name == "PCBOARD.SYS" || name == "AUNTIE.SYS";
  if (!binary) {
    const std::string crlf = WithCrLf(bytes);
    if (crlf != bytes) Check(Load(name, crlf) == got, "LF and CR LF line ends read alike");
  }
  return 0;
}
