/*
 * Turns one answered address into a tab-separated list line of size, verdict and address, each
 * flattened to one line so that neither the columns nor the line break.
 */
#include "query/ListLine.h"

#include <algorithm>

#include "texts/FileSizeFormat.h"

namespace {

// A verdict's tabs would break the columns; its line breaks, like the address's, the line.
std::string VerdictField(const std::string& text) {
  std::string field = ListLine::OneLine(text);
  std::replace(field.begin(), field.end(), '\t', ' ');
  return field;
}

}  // namespace

std::string ListLine::Tsv(const std::string& address, const SizeQueryReport& report, bool human) {
  std::string size;
  if (report.size) size = human ? FormatBinaryUnits(*report.size) : FormatFileSize(*report.size, false);
  return size + '\t' + VerdictField(report.verdictText) + '\t' + OneLine(address);
}

std::string ListLine::OneLine(std::string text) {
  std::string line;
  line.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR followed by LF is skipped so that only the LF becomes a blank: "a\r\nb" gives "a b",
    // not "a  b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    line.push_back(text[i] == '\r' || text[i] == '\n' ? ' ' : text[i]);
  }
  return line;
}
