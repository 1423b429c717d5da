// A caller for whole-call tests who answers the door from what the caller's screen shows: each
// time the door waits for the caller with everything typed so far read, the caller looks at the
// screen (a terminal emulator fed with every byte sent) and types its next reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "hostkit/platform/line.h"
#include "tests/support/fake_platform.h"
#include "tests/support/screen.h"

namespace testing_support {

class ScriptedCaller : public hostkit::platform::CallerLine {
 public:
  // The bytes to type now, given the screen as the caller sees it. An empty reply hangs up
  // politely: the sysop's F8 ends the call.
  using Reply = std::function<std::string(const Screen&)>;

  // Goes between the door and the FakeLine of a remote call (after FakeCall::MakeRemote).
  static ScriptedCaller& Install(FakeCall& call, Reply reply);

  ScriptedCaller(FakeCall& call, std::unique_ptr<hostkit::platform::CallerLine> line, Reply reply);

  bool DataWaiting() override;
  uint8_t ReadByte() override;
  void SetCarrierWatch(int mode) override { line_->SetCarrierWatch(mode); }
  void Send(std::string_view bytes) override { line_->Send(bytes); }
  bool CarrierLost() override { return line_->CarrierLost(); }
  void SetDtr(bool raised) override { line_->SetDtr(raised); }
  void SetRts(bool raised) override { line_->SetRts(raised); }
  void PurgeReceive() override { line_->PurgeReceive(); }
  void Close() override { line_->Close(); }
  bool HasModem() const override { return line_->HasModem(); }

  // Everything the caller has seen so far.
  const Screen& screen();
  // Replies given.
  int replies() const { return replies_; }
  // True when the door sat waiting without showing anything new after a reply, which the
  // caller answered with F8.
  bool stuck() const { return stuck_; }

 private:
  std::string Shown() const;
  void CatchUp();

  FakeCall& call_;
  std::unique_ptr<hostkit::platform::CallerLine> owned_;
  FakeLine* line_;
  Reply reply_;
  Screen screen_{25, 80};
  size_t seen_ = 0;                // bytes of sent() fed into the screen
  size_t answered_at_ = SIZE_MAX;  // sent() size at the last reply
  int64_t answered_nanos_ = 0;
  size_t typed_ = 0;
  size_t read_ = 0;
  int replies_ = 0;
  bool stuck_ = false;
  bool hung_up_ = false;
};

}  // namespace testing_support
