/*
 * Adds up size query reports: one with a size adds its bytes and counts as a file, one without
 * only raises the without-size count. TotalLine fills caller-given templates, appending the
 * without part only when that count is above zero. FitLine compares the byte total with free
 * space.
 */
#include "links/LinkTotals.h"

#include "texts/FileSizeFormat.h"
#include "texts/NumberTemplate.h"

void LinkTotals::Add(const SizeQueryReport& report) {
  if (!report.size) {
    ++m_withoutSize;
    return;
  }
  m_bytes += *report.size;
  ++m_files;
}

std::string LinkTotals::TotalLine(const std::string& total, const std::string& without, bool groupDigits) const {
  std::string line = FillTemplate(
      total, 's', {FormatBinaryUnits(m_bytes), FormatFileSize(m_bytes, groupDigits), FormatFileSize(m_files, groupDigits)});
  if (m_withoutSize > 0) line += FillTemplate(without, 's', {FormatFileSize(m_withoutSize, groupDigits)});
  return line;
}

std::string LinkTotals::FitLine(const std::string& fits, const std::string& doesNotFit, const std::string& folder,
                                std::optional<std::uint64_t> freeBytes) const {
  if (!freeBytes) return {};
  // A total equal to the free space counts as fitting.
  return FillTemplate(m_bytes <= *freeBytes ? fits : doesNotFit, 's', {folder, FormatBinaryUnits(*freeBytes)});
}
