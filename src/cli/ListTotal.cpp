#include "cli/ListTotal.h"

#include "texts/FileSizeFormat.h"

void ListTotal::Add(const SizeQueryReport& report) {
  ++m_addresses;
  if (report.size)
    m_bytes += *report.size;
  else
    ++m_withoutSize;
  if (report.folder && !report.folder->Complete()) m_folderIncomplete = true;
}

std::string ListTotal::TsvLine(bool human) const {
  const std::string sum = human ? FormatBinaryUnits(m_bytes) : ExactDigits(m_bytes);
  return sum + '\t' + std::to_string(m_withoutSize) + "\ttotal";
}

// Written by hand: JSON's numbers have no bound of their own, but the library's stop at
// 64 bits (beyond, a double would round the sum). Every field is a whole number.
std::string ListTotal::JsonLine() const {
  return "{\"total\":" + ExactDigits(m_bytes) + ",\"without_size\":" + std::to_string(m_withoutSize) +
         ",\"addresses\":" + std::to_string(m_addresses) + "}";
}
