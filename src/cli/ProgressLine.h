#pragma once

#include <cstdint>
#include <string>

#include "core/ByteTotal.h"

// The one updating line on a terminal's standard error that tells how far a list has
// come: "37/100 asked, 2 without a size". It is drawn only when it is on (standard
// error is a terminal and not silenced) and the list holds more than one address.
// Not thread-safe: its owner calls it under its own lock.
class ProgressLine {
 public:
  // `escapes`: the terminal erases a line on "ESC [ K"; where it cannot (TERM=dumb or no
  // TERM), the line is rewritten with a carriage return and blanks.
  ProgressLine(bool on, bool escapes) : m_on(on), m_escapes(escapes) {}

  // Whether a terminal of this TERM (null for none) takes ANSI escape sequences.
  static bool TerminalTakesEscapes(const char* term);

  void Show(std::uint64_t asked, std::uint64_t given, std::uint64_t withoutSize);
  // A folder's walk: "481 files, 5.32 GiB so far".
  void ShowWalk(std::uint64_t files, ByteTotal bytes);
  // Takes the line away, so that a line written to a terminal's standard output
  // starts clean; Restore draws it again.
  void Hide();
  void Restore();

 private:
  void Write(const std::string& text);
  // What takes the drawn line away and leaves the cursor at its start.
  std::string Erase() const;

  bool m_on;
  bool m_escapes;
  bool m_drawn = false;
  std::string m_text;
};
