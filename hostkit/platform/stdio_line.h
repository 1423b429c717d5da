// The caller on standard input and output: usually a pty the board made for the door, often
// left in cooked mode; sometimes pipes.
#pragma once

#include <cstdint>
#include <string_view>

#include "hostkit/platform/buffered_line.h"

namespace hostkit::platform {

class StdioLine : public BufferedLine {
 public:
  // A terminal on input_fd is put into raw mode (boards leave ICRNL, ECHO and ISTRIP on), and
  // output processing is turned off where the door writes; both are put back at close. The
  // descriptors are shared with the board and keep their blocking mode.
  StdioLine(int input_fd, int output_fd);
  ~StdioLine() override;
  StdioLine(const StdioLine&) = delete;
  StdioLine& operator=(const StdioLine&) = delete;

  void Send(std::string_view bytes) override;
  // End of file on input, EIO or EPIPE on output, or SIGHUP; seen with keys still held too.
  bool CarrierLost() override;
  // Dropping DTR closes the caller's side: both descriptors then lead nowhere.
  void SetDtr(bool raised) override;
  void PurgeReceive() override;
  // The terminal's settings back; the descriptors stay the board's. On a caller still there,
  // what was sent last is given a moment to leave first (see LetTheReaderTakeTheRest).
  void Close() override;
  int InputFd() const override { return gone_ || closed_ ? -1 : input_fd_; }
  // Counts the caller as gone; the descriptors stay the board's.
  void Abandon() override;

 private:
  void Pump() override;
  bool WaitForRoom();
  void CloseWriteSide();
  void LetTheReaderTakeTheRest();

  int input_fd_;
  int output_fd_;
  // Where sends go: a second, non-blocking opening of the output terminal or pipe (so that a
  // full one can be waited on without changing the board's descriptor), or output_fd_ itself.
  int write_fd_;
  FdKind write_kind_ = FdKind::kShared;
  bool gone_ = false;
  bool closed_ = false;
  int restore_token_ = 0;
  // Monotonic time of the last send that wrote bytes, -1 before any.
  int64_t last_sent_nanos_ = -1;
};

}  // namespace hostkit::platform
