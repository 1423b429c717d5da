// The caller's line: whatever carries the caller's bytes (nothing in a local call).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "hostkit/platform/descriptor_io.h"

namespace hostkit::platform {

// The inactive line of a local call: sends go nowhere, nothing is ever waiting, carrier is
// never lost. Real transports and test fakes override what they carry.
class CallerLine {
 public:
  // Asked whenever a send has to wait for the caller to take bytes: waits (on room_fd for
  // room, on input_fd, -1 when none, for what the caller sends or a hang-up) and returns false
  // when the send should give up. The door's own waits the time limits; lines made outside a
  // call wait until there is room, input or a signal.
  using RoomWait = std::function<bool(int room_fd, int input_fd)>;

  virtual ~CallerLine() = default;

  // Takes bytes for the caller; Flush sends what has been gathered, in one send.
  void Gather(std::string_view bytes) { gathered_.append(bytes); }
  void Flush() {
    if (gathered_.empty()) return;
    std::string bytes;
    bytes.swap(gathered_);
    Send(bytes);
  }
  // Bytes taken but not yet sent.
  const std::string& Gathered() const { return gathered_; }
  // Forgets them: the caller is gone.
  void DiscardGathered() { gathered_.clear(); }
  void SetRoomWait(RoomWait wait) { room_wait_ = std::move(wait); }

  // Carrier watch: with mode 1 a send that waits for the line gives up once carrier is lost.
  virtual void SetCarrierWatch(int /*mode*/) {}
  // Sends every byte, in order.
  virtual void Send(std::string_view /*bytes*/) {}
  // True when at least one received byte is buffered.
  virtual bool DataWaiting() { return false; }
  // True when received bytes are held inside the line already, where a wait on InputFd cannot
  // see them. Looks at nothing but the line's own buffer.
  virtual bool Holding() const { return false; }
  // The next received byte, 0 when none.
  virtual uint8_t ReadByte() { return 0; }
  // True once the caller is gone.
  virtual bool CarrierLost() { return false; }
  virtual void SetDtr(bool /*raised*/) {}
  virtual void SetRts(bool /*raised*/) {}
  virtual void PurgeReceive() {}
  virtual void Close() {}
  // True when a modem answers commands on this line (a serial line); sockets and stdio have none.
  virtual bool HasModem() const { return false; }
  // Descriptor to wait on for received bytes, or -1.
  virtual int InputFd() const { return -1; }
  // How often a wait must look at the carrier because nothing on InputFd shows its loss
  // (a serial line that ignores its carrier detect line), 0 when never.
  virtual int64_t CarrierCheckNanos() const { return 0; }
  // The line gives the caller up: it counts as gone from now on, and a connection is dropped.
  virtual void Abandon() {}

 protected:
  // One wait of a send for room on room_fd, watching input_fd too (-1 when none): the one set,
  // or the plain one of descriptor_io. False to give the send up.
  bool AwaitRoom(int room_fd, int input_fd) const {
    if (room_wait_) return room_wait_(room_fd, input_fd);
    WaitForRoomOrSignal(room_fd, input_fd);
    return true;
  }

 private:
  std::string gathered_;
  RoomWait room_wait_;
};

}  // namespace hostkit::platform
