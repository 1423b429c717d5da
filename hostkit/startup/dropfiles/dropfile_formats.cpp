// The ten board formats: the fixed byte layout of PCBOARD.SYS and AUNTIE.SYS, and the line
// tables of the eight text formats with their after-reading rules.
#include <string>

#include "hostkit/failure.h"
#include "hostkit/startup/dropfiles/dropfile_fields.h"

namespace hostkit::dropfile {
namespace {

constexpr size_t kBinaryLength = 126;
constexpr int32_t kLocBinaryShort = 60303;

// Several formats mark a local caller by a speed of 0 only.
void NoSpeedMeansLocal(Call& call) {
  if (call.caller.baud_rate == 0) call.settings.com_port = 0;
}

}  // namespace

// The fixed layout shared by PCBOARD.SYS and AUNTIE.SYS.
void ReadBinaryLayout(std::string_view bytes, Call& call) {
  // Fields past the end of a shorter file would be guesses: such a file is not read.
  if (bytes.size() < kBinaryLength) throw DoorFailure{kErrPastEndOfFile, kLocBinaryShort};
  call.caller.ansi_enabled = (bytes[11] == 'Y' || bytes[11] == 'R') ? 1 : 0;
  call.caller.baud_rate = Number32(bytes.substr(18, 5));
  std::string name = CleanName(bytes.substr(84, 25));
  name.erase(name.find_last_not_of(' ') + 1);
  call.caller.user_name = name;
  const auto minutes = static_cast<int16_t>(static_cast<uint8_t>(bytes[109]) |
                                            (static_cast<uint8_t>(bytes[110]) << 8));
  call.time_rules.allowed = TimeRules::Seconds{int32_t{minutes} * 60};
  const auto node = static_cast<uint8_t>(bytes[111]);
  call.caller.node_number = node == ' ' ? int16_t{1} : int16_t{node};
  call.settings.com_port = Number16(bytes.substr(125, 1));
  NoSpeedMeansLocal(call);
}

// DOOR.SYS: the port digit after "COM", speed, node, name, seconds and the graphics mode.
void ReadDoorSys(const DropLines& lines, Call& call) {
  if (lines.Has(1)) call.settings.com_port = NumberOfCharacter(lines.At(1), 4);
  if (lines.Has(2)) call.caller.baud_rate = Number32(lines.At(2));
  if (lines.Has(4)) call.caller.node_number = Number16(lines.At(4));
  if (lines.Has(10)) call.caller.user_name = CleanName(lines.At(10));
  if (lines.Has(18)) call.time_rules.allowed = TimeRules::Seconds{Number32(lines.At(18))};
  if (lines.Has(20)) {
    int16_t ansi = TokenPosition(lines.At(20), "GR");
    if (ansi == 0) ansi = TokenPosition(lines.At(20), "RIP");
    call.caller.ansi_enabled = ansi;
  }
}

// CALLINFO.BBS: the speed is a code, and line 28 says whether the caller is local.
void ReadCallinfoBbs(const DropLines& lines, Call& call) {
  if (lines.Has(1)) call.caller.user_name = CleanName(lines.At(1));
  if (lines.Has(2)) call.caller.baud_rate = Number32(lines.At(2));
  if (lines.Has(5)) call.time_rules.allowed = TimeRules::Seconds{MinutesAsSeconds(lines.At(5))};
  if (lines.Has(6)) call.caller.ansi_enabled = TokenPosition(lines.At(6), "COLOR");
  const int16_t local = lines.Has(28) ? TokenPosition(lines.At(28), "LOCAL") : int16_t{0};
  if (lines.Has(29)) call.settings.com_port = NumberOfCharacter(lines.At(29), 4);
  if (lines.Has(35)) call.caller.node_number = Number16(lines.At(35));

  if (local == 1) call.settings.com_port = 0;
  switch (call.caller.baud_rate) {
    case 0:
      call.caller.baud_rate = 2400;
      break;
    case 1:
      call.caller.baud_rate = 300;
      break;
    case 2:
      call.caller.baud_rate = 1200;
      break;
    case 3:
      call.caller.baud_rate = 9600;
      break;
    case 4:
      call.caller.baud_rate = 19200;
      break;
    default:
      call.caller.baud_rate = 0;
      break;
  }
}

// SFDOORS.DAT.
void ReadSfdoorsDat(const DropLines& lines, Call& call) {
  if (lines.Has(2)) call.caller.user_name = CleanName(lines.At(2));
  if (lines.Has(5)) call.caller.baud_rate = Number32(lines.At(5));
  if (lines.Has(6)) call.settings.com_port = Number16(lines.At(6));
  if (lines.Has(7)) call.time_rules.allowed = TimeRules::Seconds{MinutesAsSeconds(lines.At(7))};
  if (lines.Has(10)) call.caller.ansi_enabled = TokenPosition(lines.At(10), "TRUE");
  if (lines.Has(24)) call.caller.node_number = Number16(lines.At(24));
  NoSpeedMeansLocal(call);
}

// USERINFO.DAT: no port or node; those keep what start-up gave them.
void ReadUserinfoDat(const DropLines& lines, Call& call) {
  if (lines.Has(1)) call.caller.user_name = CleanName(lines.At(1));
  if (lines.Has(2)) call.caller.baud_rate = Number32(lines.At(2));
  if (lines.Has(4)) call.caller.ansi_enabled = TokenPosition(lines.At(4), "Y");
  if (lines.Has(8)) call.time_rules.allowed = TimeRules::Seconds{MinutesAsSeconds(lines.At(8))};
  NoSpeedMeansLocal(call);
}

// TRIBBS.SYS.
void ReadTribbsSys(const DropLines& lines, Call& call) {
  if (lines.Has(2)) call.caller.user_name = CleanName(lines.At(2));
  if (lines.Has(6)) call.caller.ansi_enabled = TokenPosition(lines.At(6), "Y");
  if (lines.Has(7)) call.time_rules.allowed = TimeRules::Seconds{MinutesAsSeconds(lines.At(7))};
  if (lines.Has(11)) call.caller.node_number = Number16(lines.At(11));
  if (lines.Has(12)) call.settings.com_port = Number16(lines.At(12));
  if (lines.Has(13)) call.caller.baud_rate = Number32(lines.At(13));
}

// CHAIN.TXT: one node only, and a remote flag that a missing line leaves at "local".
void ReadChainTxt(const DropLines& lines, Call& call) {
  if (lines.Has(3)) call.caller.user_name = CleanName(lines.At(3));
  if (lines.Has(14)) call.caller.ansi_enabled = Number16(lines.At(14));
  const int16_t remote = lines.Has(15) ? Number16(lines.At(15)) : int16_t{0};
  if (lines.Has(16)) call.time_rules.allowed = TimeRules::Seconds{Number32(lines.At(16))};
  if (lines.Has(20)) call.caller.baud_rate = Number32(lines.At(20));
  if (lines.Has(21)) call.settings.com_port = Number16(lines.At(21));

  call.caller.node_number = 1;
  if (remote == 0) call.settings.com_port = 0;
}

// DORINFOn.DEF: the name in two lines, and the node in the file's own name.
void ReadDorinfoDef(const DropLines& lines, std::string_view file_name, Call& call) {
  if (lines.Has(4)) call.settings.com_port = NumberOfCharacter(lines.At(4), 4);
  if (lines.Has(5)) call.caller.baud_rate = Number32(lines.At(5));
  if (lines.Has(7)) call.caller.user_name = CleanName(lines.At(7));
  if (lines.Has(8)) call.caller.user_name += " " + CleanName(lines.At(8));
  if (lines.Has(10)) call.caller.ansi_enabled = Number16(lines.At(10));
  if (lines.Has(12)) call.time_rules.allowed = TimeRules::Seconds{MinutesAsSeconds(lines.At(12))};

  // The fifth character from the end: the "n" of DORINFOn.DEF.
  const int length = static_cast<int>(file_name.size());
  call.caller.node_number = NumberOfCharacter(file_name, length - 4);
  if (call.caller.ansi_enabled > 1) call.caller.ansi_enabled = 0;
  NoSpeedMeansLocal(call);
}

// JUMPERnn.DAT: the node is the two characters after "JUMPER".
void ReadJumperDat(const DropLines& lines, std::string_view file_name, Call& call) {
  if (lines.Has(3)) call.caller.user_name = CleanName(lines.At(3));
  if (lines.Has(8)) call.time_rules.allowed = TimeRules::Seconds{Number32(lines.At(8))};
  if (lines.Has(9)) call.settings.com_port = Number16(lines.At(9));
  if (lines.Has(10)) call.caller.baud_rate = Number32(lines.At(10));
  if (lines.Has(15)) call.caller.ansi_enabled = TokenPosition(lines.At(15), "TRUE");

  const std::string_view node = file_name.size() > 6 ? file_name.substr(6, 2) : "";
  call.caller.node_number = Number16(node);
  if (call.caller.node_number == 0) call.caller.node_number = 1;
}

}  // namespace hostkit::dropfile
