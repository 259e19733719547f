#include "cli/PasswordPrompt.h"

#include <unistd.h>

#include <cerrno>

namespace {

// The answer, byte by byte: what follows the line on standard input is the caller's (a
// list of addresses after the password, say).
std::optional<std::string> ReadLine() {
  std::string line;
  for (char byte;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    if (byte == '\n') return line;
    if (line.size() == PasswordPrompt::kLongest) return std::nullopt;
    line.push_back(byte);
  }
}

void Say(const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

bool PasswordPrompt::CanAsk() { return isatty(STDIN_FILENO) == 1; }

std::optional<std::string> PasswordPrompt::Ask(const std::string& prompt) {
  if (tcgetattr(STDIN_FILENO, &m_saved) != 0) return std::nullopt;
  termios quiet = m_saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
  // TCSANOW, not TCSAFLUSH: a password typed ahead of the prompt is kept.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return std::nullopt;
  m_echoOff = true;
  Say(prompt);
  auto line = ReadLine();
  RestoreEcho();
  // The line's end was not echoed: the next output starts on a line of its own.
  Say("\n");
  if (line && line->ends_with('\r')) line->pop_back();
  return line;
}

void PasswordPrompt::RestoreEcho() {
  if (m_echoOff.exchange(false)) tcsetattr(STDIN_FILENO, TCSANOW, &m_saved);
}
