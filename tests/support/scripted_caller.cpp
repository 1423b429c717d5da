// The caller who reads the screen and types.
#include "tests/support/scripted_caller.h"

#include <utility>

#include "hostkit/call.h"

namespace testing_support {
namespace {

// Replies come a moment after the door starts waiting, so that the flush of type-ahead in front
// of every prompt does not take them.
constexpr double kThinkSeconds = 0.05;
// A door that shows nothing new this long after a reply is not coming back.
constexpr int64_t kStuckNanos = 120'000'000'000;
// More replies than any test needs: the game is going round in circles.
constexpr int kMostReplies = 2000;

}  // namespace

ScriptedCaller& ScriptedCaller::Install(FakeCall& call, Reply reply) {
  auto& slot = call.call().platform.line;
  auto caller = std::make_unique<ScriptedCaller>(call, std::move(slot), std::move(reply));
  ScriptedCaller& installed = *caller;
  slot = std::move(caller);
  return installed;
}

ScriptedCaller::ScriptedCaller(FakeCall& call, std::unique_ptr<hostkit::platform::CallerLine> line,
                               Reply reply)
    : call_(call), owned_(std::move(line)), line_(&call.line()), reply_(std::move(reply)) {}

const Screen& ScriptedCaller::screen() {
  CatchUp();
  return screen_;
}

// What the caller will have seen by the time a reply of now arrives: the door sends what it
// has gathered before it waits.
std::string ScriptedCaller::Shown() const {
  return line_->sent() + Gathered();
}

void ScriptedCaller::CatchUp() {
  const std::string sent = Shown();
  if (sent.size() > seen_) {
    screen_.Feed(std::string_view(sent).substr(seen_));
    seen_ = sent.size();
  }
}

bool ScriptedCaller::DataWaiting() {
  const bool waiting = line_->DataWaiting();
  if (waiting || hung_up_ || read_ < typed_) return waiting;
  const size_t sent = Shown().size();
  const int64_t now = call_.clock().MonotonicNanos();
  if (sent == answered_at_) {
    if (now - answered_nanos_ > kStuckNanos) {
      stuck_ = true;
      hung_up_ = true;
      call_.console().Type(std::string{'\0', '\x42'});
    }
    return false;
  }
  CatchUp();
  answered_at_ = sent;
  answered_nanos_ = now;
  std::string reply = ++replies_ > kMostReplies ? std::string() : reply_(screen_);
  if (reply.empty()) {
    hung_up_ = true;
    call_.console().Type(std::string{'\0', '\x42'}, kThinkSeconds);
  } else {
    typed_ += reply.size();
    line_->Receive(reply, kThinkSeconds);
  }
  return false;
}

uint8_t ScriptedCaller::ReadByte() {
  if (line_->DataWaiting()) ++read_;
  return line_->ReadByte();
}

}  // namespace testing_support
