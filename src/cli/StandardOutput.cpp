#include "cli/StandardOutput.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace {

std::atomic<int> g_firstError{0};

// A failure whose call left no reason is still one.
void Remember(int error) {
  int none = 0;
  g_firstError.compare_exchange_strong(none, error != 0 ? error : EIO);
}

}  // namespace

bool StandardOutput::Write(std::string_view text) {
  if (Error() != 0) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  Remember(errno);
  return false;
}

int StandardOutput::Close() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) Remember(errno);
  // The descriptor, not the stream: the iostreams still flush std::cout into stdout
  // while the process ends, and a closed FILE may not be touched.
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF) Remember(errno);
  return Error();
}

int StandardOutput::Error() { return g_firstError.load(); }
