/*
 * Renders byte and item counts as the size box and status texts show them. Counts come out either
 * as exact digits, optionally grouped by thousands, or in binary units with three significant
 * digits. The pattern functions fill a language text with these forms in a fixed order.
 */
#include "texts/FileSizeFormat.h"

#include "texts/NumberTemplate.h"

#include <array>
#include <cmath>
#include <cstdio>

std::string FormatFileSize(ByteTotal size, bool groupDigits) {
  if (!groupDigits) return ExactDigits(size);
  std::string text;
  // Peels off three digits at a time from the right, zero-padded: 1000005 gives " 005", then "
  // 000", leaving "1 000 005".
  while (size > 999) {
    char group[8];
    std::snprintf(group, sizeof group, " %03u", static_cast<unsigned>(size % 1000));
    text.insert(0, group);
    size /= 1000;
  }
  return ExactDigits(size) + text;
}

std::string FormatBinaryUnits(ByteTotal size) {
  static constexpr std::array<const char*, 7> kUnits = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (size < 1024) return ExactDigits(size) + " B";
  std::size_t unit = 0;
  double amount = static_cast<double>(size);
  while (amount >= 1024 && unit + 1 < kUnits.size()) {
    amount /= 1024;
    ++unit;
  }
  // Three significant digits after rounding: 9.996 is "10.0", not "10.00".
  int decimals = 2;
  while (decimals > 0 && std::round(amount * std::pow(10, decimals)) >= 1000) --decimals;
  // Example: 1536 is 1.5 KiB, and round(150) is below 1000, so two decimals stay and give "1.50
  // KiB".
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, amount);
  // 1023.7 KiB rounds to "1024": that is the next unit's "1.00".
  if (std::string(text) == "1024" && unit + 1 < kUnits.size()) {
    std::snprintf(text, sizeof text, "1.00");
    ++unit;
  }
  return std::string(text) + " " + kUnits[unit];
}

std::string FormatSizeInBothUnits(const std::string& pattern, ByteTotal size, bool groupDigits) {
  return FillTemplate(pattern, 's', {FormatBinaryUnits(size), FormatFileSize(size, groupDigits)});
}

// The file count reuses the grouped form and the bytes use binary units, filling the pattern's two
// %s in that order.
std::string FormatWalkProgress(const std::string& pattern, std::uint64_t files, ByteTotal bytes, bool groupDigits) {
  return FillTemplate(pattern, 's', {FormatFileSize(files, groupDigits), FormatBinaryUnits(bytes)});
}

std::string FormatFolderCounts(const std::string& pattern, std::uint64_t files, std::uint64_t folders, bool groupDigits) {
  return FillTemplate(pattern, 's', {FormatFileSize(files, groupDigits), FormatFileSize(folders, groupDigits)});
}
