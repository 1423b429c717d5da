// The telnet reader: five states and a flag for the CR whose LF or NUL may follow.
#include "hostkit/platform/telnet_reader.h"

namespace hostkit::platform {
namespace {

constexpr uint8_t kIac = 255;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kWill = 251;
constexpr uint8_t kDont = 254;

}  // namespace

void TelnetReader::Data(uint8_t byte, std::string& out) {
  const bool follows_cr = after_cr_;
  after_cr_ = byte == '\r';
  if (follows_cr && (byte == '\n' || byte == '\0')) return;
  out += static_cast<char>(byte);
}

void TelnetReader::Command(uint8_t byte, std::string& out) {
  if (byte == kIac) {
    Data(byte, out);
    state_ = State::kData;
  } else if (byte == kSb) {
    state_ = State::kSub;
  } else if (byte >= kWill && byte <= kDont) {
    state_ = State::kOption;
  } else {
    // Any other command is these two bytes.
    state_ = State::kData;
  }
}

void TelnetReader::Read(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          Data(byte, out);
        }
        break;
      case State::kCommand:
        Command(byte, out);
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        if (byte == kSe) {
          state_ = State::kData;
        } else if (byte == kIac) {
          state_ = State::kSub;
        } else {
          // A subnegotiation cut short by another command: that command is read as one.
          Command(byte, out);
        }
        break;
    }
  }
}

void AppendTelnetEscaped(std::string_view bytes, std::string& out) {
  for (const char c : bytes) {
    out += c;
    if (static_cast<uint8_t>(c) == kIac) out += c;
  }
}

}  // namespace hostkit::platform
