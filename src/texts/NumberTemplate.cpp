/*
 * Copies the text one byte at a time. A '%' followed by '%', or by the conversion while values
 * remain, uses both bytes. For example, "%d of %d" with the single value "7" gives "7 of %d".
 */
#include "texts/NumberTemplate.h"

std::string FillTemplate(const std::string& text, char conversion, const std::vector<std::string>& values) {
  std::string filled;
  filled.reserve(text.size() + 20 * values.size());
  std::size_t placed = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Past the end, '\0' matches neither case, so a trailing '%' is copied unchanged.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (text[i] == '%' && next == '%') {
      filled += '%';
      ++i;
    } else if (text[i] == '%' && next == conversion && placed < values.size()) {
      filled += values[placed++];
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

std::string FillNumberTemplate(const std::string& text, std::int64_t number) {
  return FillTemplate(text, 'd', {std::to_string(number)});
}
