/*
 * Checks that TrimBlanks strips only space, tab, CR and LF from both ends, keeping inner blanks
 * and other bytes.
 */
#include <gtest/gtest.h>

#include "core/TrimBlanks.h"

TEST(TrimBlanks, TakesSpacesTabsAndLineEndsOffBothEndsOnly) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"bytes", "bytes"},
      {"  42\t", "42"},
      {"\r\nvalue\r\n", "value"},
      {" a b\tc ", "a b\tc"},
      {"\va\f", "\va\f"},  // other control bytes are content
      {"\xC2\xA0x", "\xC2\xA0x"},  // so is a no-break space
  };
  // Failures print the input in quotes so its end blanks stay visible.
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimBlanks(text), trimmed) << '"' << text << '"';
}
