// The caller on a serial line: a modem on /dev/ttyS0../dev/ttyS3, the device named in PORTDEV,
// or a serial descriptor the board handed over.
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "hostkit/platform/buffered_line.h"

namespace hostkit::platform {

class SerialLine : public BufferedLine {
 public:
  // Opens the device as the caller's line; nullptr, with the reason, when it cannot be opened
  // or is not a terminal.
  static std::unique_ptr<SerialLine> Open(const std::string& device, int flow_control,
                                          std::string& reason);
  // Takes over a terminal descriptor the board left open; nullptr, with the reason, when fd is
  // not one.
  static std::unique_ptr<SerialLine> Adopt(int fd, int flow_control, std::string& reason);

  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void Send(std::string_view bytes) override;
  // DCD off where the device has modem lines; a hang-up on read or write where it has none
  // (seen with keys still held too); SIGHUP.
  bool CarrierLost() override;
  void SetDtr(bool raised) override;
  void SetRts(bool raised) override;
  void PurgeReceive() override;
  // The settings the line was found with, back; a descriptor of the door's own is closed.
  void Close() override;
  // A modem answers commands only where there are modem lines and the device has not hung up.
  bool HasModem() const override { return has_modem_lines_ && !hung_up_; }
  int InputFd() const override { return hung_up_ || closed_ ? -1 : fd_; }
  // With CLOCAL off the kernel hangs the terminal up when carrier drops, which the descriptor
  // shows; with it on only the modem lines tell, so a wait looks at them once a second.
  int64_t CarrierCheckNanos() const override {
    return has_modem_lines_ && ignores_carrier_ && !hung_up_ ? 1'000'000'000 : 0;
  }
  // DTR drops and the line counts as hung up.
  void Abandon() override;

 private:
  SerialLine(int fd, bool owned);
  // Raw mode, speed and framing as found, flow control as asked; false when the device refuses.
  bool Configure(int flow_control);
  void Pump() override;
  void SetModemLine(int line, bool raised);
  bool WaitForRoom();

  int fd_;
  bool owned_;
  termios saved_{};
  bool settings_saved_ = false;
  // The descriptor's file flags as the board left them (an adopted one is made non-blocking).
  int saved_flags_ = -1;
  bool has_modem_lines_ = false;
  // CLOCAL as the board left it: the carrier detect line does not hang the terminal up.
  bool ignores_carrier_ = false;
  bool hung_up_ = false;
  bool closed_ = false;
};

}  // namespace hostkit::platform
