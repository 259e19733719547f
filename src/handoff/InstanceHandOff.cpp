#include "handoff/InstanceHandOff.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <string>
#include <thread>

#include "core/UniqueDescriptor.h"
#include "handoff/HandOffWire.h"
#include "handoff/InstanceChannelPath.h"

using namespace HandOffWire;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRetryPauseMs = 50;

std::string Frames(const std::optional<std::string>& address) {
  std::string frames;
  if (address) {
    const auto length = static_cast<std::uint32_t>(address->size());
    frames += kMessage;
    for (int shift = 24; shift >= 0; shift -= 8) frames += static_cast<char>((length >> shift) & 0xFF);
    frames += *address;
  }
  frames += kNotify;
  return frames;
}

HandOffResult ResultOf(char reply) {
  if (reply == kAcknowledged) return HandOffResult::HandedOver;
  // Refused: the running copy is closing, and this copy runs its own window.
  if (reply == kRefused) return HandOffResult::NoRunningCopy;
  return HandOffResult::NoAnswer;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A live copy accepts at once; a socket whose owner is gone refuses at once. Only a
// listener whose queue is full keeps the connect waiting, and that wait is bounded too.
bool Connect(const UniqueDescriptor& socket, const std::string& path, Clock::time_point deadline) {
  sockaddr_un address{};
  if (socket.Get() < 0 || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, path.size());
  const int left = MillisecondsLeft(deadline);
  const timeval wait{left / 1000, (left % 1000) * 1000};
  setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  if (connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
  const timeval none{};
  setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  return true;
}

// One connection's exchange: the frames out, one reply byte back.
struct Exchange {
  enum class End { Replied, Closed, TimedOut } end;
  char reply = 0;
};

Exchange ExchangeFrames(const UniqueDescriptor& socket, const std::string& frames, Clock::time_point deadline) {
  // The answer may come before a long message is written out: the receiver does not
  // read what it will not take, so the reply is watched for while writing.
  std::size_t written = 0;
  for (int left = MillisecondsLeft(deadline); left > 0; left = MillisecondsLeft(deadline)) {
    pollfd wait{socket.Get(), static_cast<short>(POLLIN | (written < frames.size() ? POLLOUT : 0)), 0};
    const int ready = poll(&wait, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
      char reply = 0;
      if (recv(socket.Get(), &reply, 1, MSG_DONTWAIT) == 1) return {Exchange::End::Replied, reply};
      if (!(wait.revents & POLLOUT)) return {Exchange::End::Closed};
    }
    if (wait.revents & POLLOUT) {
      const ssize_t sent = send(socket.Get(), frames.data() + written, frames.size() - written,
                                MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0) written += static_cast<std::size_t>(sent);
      else if (sent < 0 && errno != EAGAIN && errno != EINTR) written = frames.size();  // a reply may still wait
    }
  }
  return {Exchange::End::TimedOut};
}

}  // namespace

HandOffResult HandOffToRunningCopy(const std::optional<std::string>& address, int timeoutMs) {
  const auto connectDeadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const std::string path = InstanceChannelPath();
  if (path.empty()) return HandOffResult::NoRunningCopy;
  const std::string frames = Frames(address);
  std::optional<Clock::time_point> deadline;
  bool closedBefore = false;
  while (true) {
    const UniqueDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // After a close without an answer, a channel that is gone means the running copy has
    // gone (or is closing): this copy then runs its own window, and the address is not lost.
    if (!Connect(socket, path, closedBefore ? *deadline : connectDeadline)) return HandOffResult::NoRunningCopy;
    if (!deadline) deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const Exchange exchange = ExchangeFrames(socket, frames, *deadline);
    if (exchange.end == Exchange::End::Replied) return ResultOf(exchange.reply);
    // A try that runs out of time after closes without an answer is told as those closes:
    // the last try may have had only the bound's last milliseconds.
    if (exchange.end == Exchange::End::TimedOut)
      return closedBefore ? HandOffResult::ClosedUnanswered : HandOffResult::NoAnswer;
    // Closed without a word: a copy that was too busy to take it, or was going. Once more,
    // after a pause that keeps a copy that closes every connection from being hammered.
    closedBefore = true;
    if (MillisecondsLeft(*deadline) <= kRetryPauseMs) return HandOffResult::ClosedUnanswered;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryPauseMs));
  }
}
