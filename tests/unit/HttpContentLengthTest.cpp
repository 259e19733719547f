#include <gtest/gtest.h>

#include "net/FtpConnection.h"
#include "net/HttpFile.h"

// How one Content-Length value is read once curl has taken the answer (the values
// curl itself refuses never get here; see the network test's table).
TEST(HttpContentLength, OnlyDecimalDigitsAreALength) {
  struct Case {
    const char* value;
    std::optional<std::uint64_t> length;
  };
  const Case cases[] = {
      {"0", 0},
      {"1048576", 1048576},
      {"  42\t", 42},
      {"007", 7},
      {"5000000000", 5000000000ull},
      {"18446744073709551615", 18446744073709551615ull},  // 2^64 - 1
      {"18446744073709551616", std::nullopt},              // 2^64
      {"99999999999999999999999", std::nullopt},
      {"+5", std::nullopt},
      {"-1", std::nullopt},
      {"5 6", std::nullopt},
      {"12abc", std::nullopt},
      {"0x10", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpFile::ParseContentLength(c.value), c.length) << '"' << c.value << '"';
}

TEST(HttpContentRange, OnlyAWholeByteRangeGivesItsTotal) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"bytes 0-0/5000000000", 5000000000u},
      {"bytes 0-0/18446744073709551615", 18446744073709551615u},
      {"BYTES 0-0/7\r\n", 7u},
      {"bytes 0-99/100", 100u},
      {"bytes 0-0/*", std::nullopt},
      {"bytes */100", std::nullopt},
      {"bytes 0-0/18446744073709551616", std::nullopt},
      {"bytes 0-0/-5", std::nullopt},
      {"bytes 0-0/12abc", std::nullopt},
      {"bytes 0-0/+5", std::nullopt},
      {"bytes 0-0/", std::nullopt},
      {"bytes 5-0/100", std::nullopt},
      {"bytes 0-100/100", std::nullopt},
      {"items 0-0/5", std::nullopt},
      {"bytes0-0/5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [value, total] : cases) EXPECT_EQ(HttpFile::ParseContentRangeTotal(value), total) << value;
}

// What a Content-Encoding says of the body, as the verdict and JSON may show it: encoding
// names only, lowered; identity is none; a server's junk, control bytes or an endless value
// never reaches a status line.
TEST(HttpContentEncoding, NamesOnlyTheEncodingsSent) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"gzip", "gzip"},
      {" GZip \r\n", "gzip"},
      {"deflate, br", "deflate, br"},
      {"identity", std::nullopt},
      {"Identity, gzip", "gzip"},
      {"", std::nullopt},
      {" , ,", std::nullopt},
      {"x-gzip", "x-gzip"},
      {"gz ip", std::nullopt},
      {std::string("gzip\x01", 5), std::nullopt},
      {"\xc3\xa4", std::nullopt},
      {"\"gzip\"", std::nullopt},
      {std::string(100, 'a'), std::nullopt},
      {std::string(60, 'a') + ", gzip, br", std::string(60, 'a')},
  };
  for (const auto& [value, encoding] : cases) EXPECT_EQ(HttpFile::ReadContentEncoding(value), encoding) << value;
}

TEST(FtpSizeReply, OnlyA213WithANumberGivesASize) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"213 4242\r\n", 4242u},
      {"213 18446744073709551615\r\n", 18446744073709551615u},
      {"213 0", 0u},
      {"213 18446744073709551616\r\n", std::nullopt},
      {"213 12abc\r\n", std::nullopt},
      {"213 -1\r\n", std::nullopt},
      {"213 \r\n", std::nullopt},
      {"550 No such file\r\n", std::nullopt},
      {"2134\r\n", std::nullopt},
  };
  for (const auto& [reply, size] : cases) EXPECT_EQ(FtpConnection::ParseSizeReply(reply), size) << reply;
}

// A Retry-After as the wait it asks for, read against a clock at 08:49:37.25 on 6 Nov 1994:
// whole seconds rounded up, a date that has passed is no wait, and anything too far to
// say on the clock is the longest wait, never an overflow nor no header at all.
TEST(HttpRetryAfter, EveryValueIsAWaitWithinTheClockOrNone) {
  using std::chrono::seconds;
  const auto now = std::chrono::system_clock::from_time_t(784111777) + std::chrono::milliseconds(250);
  const auto longest = HttpFile::kRetryAfterCeiling;
  struct Case {
    const char* value;
    std::optional<seconds> wait;
  };
  const Case cases[] = {
      {"120", seconds(120)},
      {" 5\t", seconds(5)},
      {"0", seconds(0)},
      {"007", seconds(7)},
      {"4294967296", longest},
      {"18446744073709551615", longest},  // 2^64 - 1
      {"99999999999999999999", longest},  // past 2^64: still seconds, and many
      {"Sun, 06 Nov 1994 08:49:47 GMT", seconds(10)},
      {"Sunday, 06-Nov-94 08:49:38 GMT", seconds(1)},
      {"Sun Nov  6 08:50:37 1994", seconds(60)},
      {"Sun, 06 Nov 1994 08:49:37 GMT", seconds(0)},   // a quarter second ago
      {"Sat, 05 Nov 1994 08:49:37 GMT", seconds(0)},
      {"Thu, 01 Jan 1970 00:00:00 GMT", seconds(0)},
      {"Sat, 01 Jan 2263 00:00:00 GMT", longest},      // past the clock's nanoseconds
      {"Fri, 31 Dec 9999 23:59:59 GMT", longest},
      {"Fri, 31 Dec 99999 23:59:59 GMT", longest},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"5 6", std::nullopt},
      {"0x10", std::nullopt},
      {"soon", std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpFile::ParseRetryAfter(c.value, now), c.wait) << '"' << c.value << '"';
}
