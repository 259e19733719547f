#include "cli/OutputWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool HasAReader(int descriptor) {
  struct stat status {};
  return fstat(descriptor, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

}  // namespace

OutputWatch::OutputWatch(std::function<void()> onReaderGone) : m_onReaderGone(std::move(onReaderGone)) {
  if (!HasAReader(STDOUT_FILENO) || pipe2(m_stop, O_CLOEXEC) != 0) return;
  m_thread = std::thread([this] { Watch(); });
}

OutputWatch::~OutputWatch() {
  if (!m_thread.joinable()) return;
  close(m_stop[1]);
  m_thread.join();
  close(m_stop[0]);
}

// No event is asked for: a pipe or socket whose reader has gone reports an error or a
// hang-up all the same, and one that can take more says nothing, so this waits without
// waking until one of the two ends.
void OutputWatch::Watch() {
  pollfd watched[2] = {{STDOUT_FILENO, 0, 0}, {m_stop[0], POLLIN, 0}};
  while (poll(watched, 2, -1) < 0)
    if (errno != EINTR) return;
  if (watched[1].revents != 0) return;
  if (watched[0].revents & (POLLERR | POLLHUP)) m_onReaderGone();
}
