#include <gtest/gtest.h>

#include "core/ReadDigits.h"

TEST(ReadDigits, OnlyDecimalDigitsThatFit64BitsAreANumber) {
  struct Case {
    std::string_view text;
    std::optional<std::uint64_t> number;
  };
  const Case cases[] = {
      {"0", 0u},
      {"007", 7u},
      {"5000000000", 5000000000u},
      {"18446744073709551615", 18446744073709551615u},  // 2^64 - 1
      {"18446744073709551616", std::nullopt},           // 2^64
      {"00000000000000000000018446744073709551615", 18446744073709551615u},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+5", std::nullopt},
      {"-5", std::nullopt},
      {"-0", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5\r\n", std::nullopt},
      {"5 6", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
      {"١٢", std::nullopt},  // digits of another script
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDigits(c.text), c.number) << '"' << c.text << '"';
  // A number that ends where the view ends, though the bytes behind it are digits too.
  const std::string_view longer = "12345";
  EXPECT_EQ(ReadDigits(longer.substr(0, 2)), 12u);
}
