#include "cli/SizeQueryBatch.h"

#include <iostream>

#include "cli/ListLineFormat.h"
#include "cli/NotAskedLine.h"
#include "cli/ProgressLine.h"
#include "cli/StandardOutput.h"

SizeQueryBatch::SizeQueryBatch(unsigned parallel, unsigned perHost, Format format, const LanguageTable& texts,
                               const QueryRequest& request, ProgressLine& progress)
    : m_format(format),
      m_progress(progress),
      m_queries(
          parallel, perHost, texts, request,
          [this](const std::string& address, const SizeQueryReport& report) { return PrintLine(address, report); },
          [this](std::uint64_t asked, std::uint64_t given, std::uint64_t withoutSize) {
            m_progress.Show(asked, given, withoutSize);
          }) {}

bool SizeQueryBatch::Finish() {
  bool written = true;
  const bool allAnswered = m_queries.Finish([this, &written] {
    if (m_format.total) written = WriteLine(m_format.json ? m_total.JsonLine() : m_total.TsvLine(m_format.human));
    m_progress.Hide();
  });
  return allAnswered && written && m_total.AllHaveSizes();
}

void SizeQueryBatch::Interrupt() {
  if (m_queries.Interrupt()) m_progress.Hide();
}

bool SizeQueryBatch::PrintLine(const std::string& address, const SizeQueryReport& report) {
  if (report.outcome == SizeQueryOutcome::OtherService && m_format.tellNotAsked) TellNotAsked(address);
  const bool written =
      WriteLine(m_format.json ? JsonLine(address, report) : TsvLine(address, report, m_format.human));
  m_total.Add(report);
  return written;
}

// A whole line at once, flushed at once: a reader of a pipe gets it now, and an end
// of the process in between never leaves half of one. An output that takes no more
// lines ends the list: what is still asked or waits would be answered for nobody.
bool SizeQueryBatch::WriteLine(const std::string& line) {
  m_progress.Hide();
  if (!StandardOutput::Write(line + '\n')) return false;
  m_progress.Restore();
  return true;
}

void SizeQueryBatch::TellNotAsked(const std::string& address) {
  m_progress.Hide();
  std::cerr << NotAskedLine(address) << std::flush;
  m_progress.Restore();
}
