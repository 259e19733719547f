#include "core/ReadDigits.h"

#include <charconv>

std::optional<std::uint64_t> ReadDigits(std::string_view text) {
  // For an unsigned type from_chars takes neither sign nor blank; it stops at the
  // first other byte, so only a text it reads to its end is a number.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}
