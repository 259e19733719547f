#pragma once

#include <termios.h>

#include <atomic>
#include <optional>
#include <string>

// Asks for a password on the terminal that is standard input, without echo: the prompt on
// standard error, the answer one line of standard input.
class PasswordPrompt {
 public:
  static constexpr std::size_t kLongest = 4096;

  static bool CanAsk();
  // The line typed, without its end; nothing when standard input ended first, failed, or
  // held more than kLongest bytes. Echo is back on when this returns.
  std::optional<std::string> Ask(const std::string& prompt);
  // Echo back on now, from another thread (a signal's end of the run) as well.
  void RestoreEcho();

 private:
  termios m_saved{};
  std::atomic<bool> m_echoOff{false};
};
