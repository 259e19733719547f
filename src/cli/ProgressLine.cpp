/*
 * Draws the one progress line on standard error: Show and ShowWalk erase what is drawn and write
 * new text, Hide erases it, and Restore redraws the kept text.
 */
#include "cli/ProgressLine.h"

#include <unistd.h>

#include <cstring>

#include "texts/FileSizeFormat.h"

bool ProgressLine::TerminalTakesEscapes(const char* term) {
  return term && *term && std::strcmp(term, "dumb") != 0;
}

std::string ProgressLine::Erase() const {
  if (m_escapes) return "\r\033[K";
  // Without escapes, spaces as long as the last text cover it: a 30-character line becomes a
  // carriage return, 30 blanks and a carriage return.
  return m_drawn ? "\r" + std::string(m_text.size(), ' ') + "\r" : "\r";
}

void ProgressLine::Show(std::uint64_t asked, std::uint64_t given, std::uint64_t withoutSize) {
  // A list of zero or one addresses gets no line.
  if (!m_on || given < 2) return;
  // Taken before m_text changes, so the blanks match the old text's length.
  const std::string erase = Erase();
  m_text = std::to_string(asked) + "/" + std::to_string(given) + " asked, " + std::to_string(withoutSize) +
           " without a size";
  Write(erase + m_text);
  m_drawn = true;
}

void ProgressLine::ShowWalk(std::uint64_t files, ByteTotal bytes) {
  if (!m_on) return;
  const std::string erase = Erase();
  m_text = std::to_string(files) + " files, " + FormatBinaryUnits(bytes) + " so far";
  Write(erase + m_text);
  m_drawn = true;
}

void ProgressLine::Hide() {
  if (!m_drawn) return;
  Write(Erase());
  m_drawn = false;
}

void ProgressLine::Restore() {
  if (!m_on || m_drawn || m_text.empty()) return;
  Write("\r" + m_text);
  m_drawn = true;
}

void ProgressLine::Write(const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
    if (n <= 0) return;  // a terminal that went away takes no progress
    written += static_cast<std::size_t>(n);
  }
}
