#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ByteTotal.h"
#include "query/SizeQueryReport.h"

// What the links window says under its table: the sizes found added up, how many links
// had none, and whether the total fits where downloads go. Window-free.
class LinkTotals {
 public:
  void Add(const SizeQueryReport& report);

  ByteTotal Bytes() const { return m_bytes; }
  std::uint64_t Files() const { return m_files; }
  std::uint64_t WithoutSize() const { return m_withoutSize; }

  // "Total: 4.66 GiB (5 000 000 000 bytes) in 12 files", and "; 2 without a size" when any
  // had none: `total` takes the binary units, the bytes and the files ("%s" each), `without`
  // the count.
  std::string TotalLine(const std::string& total, const std::string& without, bool groupDigits) const;
  // `fits` or `doesNotFit` ("%s" the folder, "%s" its free space in binary units); empty
  // when the free space is not known.
  std::string FitLine(const std::string& fits, const std::string& doesNotFit, const std::string& folder,
                      std::optional<std::uint64_t> freeBytes) const;

 private:
  ByteTotal m_bytes = 0;
  std::uint64_t m_files = 0;
  std::uint64_t m_withoutSize = 0;
};
