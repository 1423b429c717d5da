// The telnet protocol on the caller's socket, reduced to what the caller typed, and the one
// escape the door's own output needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hostkit::platform {

// Takes the data out of a telnet stream, piece by piece as it comes off the socket. Every command
// is removed whole: IAC and the byte after it, with the option byte too after WILL, WONT, DO and
// DONT, and each subnegotiation from IAC SB to IAC SE (inside it IAC IAC is part of the body, and
// IAC with any other byte ends it and is a command itself). IAC IAC is the data byte 255, and on
// the data CR LF and CR NUL are one CR. No option is decoded and nothing is answered: the board
// owns the session. A subnegotiation is skipped, never stored, so one that never ends costs no
// memory. A sequence cut by the end of a piece goes on in the next one.
class TelnetReader {
 public:
  // Appends the data in bytes to out.
  void Read(std::string_view bytes, std::string& out);

 private:
  enum class State : uint8_t {
    kData,
    // After IAC.
    kCommand,
    // After IAC WILL, WONT, DO or DONT: the option byte comes.
    kOption,
    // Inside a subnegotiation.
    kSub,
    // After IAC inside a subnegotiation.
    kSubIac,
  };
  // One data byte, after the line-end rule.
  void Data(uint8_t byte, std::string& out);
  // The byte after an IAC.
  void Command(uint8_t byte, std::string& out);

  State state_ = State::kData;
  bool after_cr_ = false;
};

// Appends bytes to out with each 255 doubled (IAC IAC), as telnet sends the data byte 255.
void AppendTelnetEscaped(std::string_view bytes, std::string& out);

}  // namespace hostkit::platform
