#pragma once

#include <cstdint>
#include <string>

#include "core/ByteTotal.h"
#include "query/SizeQueryReport.h"

// The last line of a list with --total: the sizes found added up, exactly (the sum of
// many 64-bit sizes can outgrow 64 bits), and how many addresses got none.
class ListTotal {
 public:
  void Add(const SizeQueryReport& report);

  // SUM<TAB>COUNT<TAB>total, like the last line of du -c.
  std::string TsvLine(bool human) const;
  // {"total":SUM,"without_size":COUNT,"addresses":N}, the sum exact beyond 64 bits too.
  std::string JsonLine() const;

  // Every address got a size, and every folder's total counts every file in it.
  bool AllHaveSizes() const { return m_withoutSize == 0 && !m_folderIncomplete; }

 private:
  ByteTotal m_bytes = 0;
  std::uint64_t m_withoutSize = 0;
  std::uint64_t m_addresses = 0;
  bool m_folderIncomplete = false;
};
