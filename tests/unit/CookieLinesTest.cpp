#include <gtest/gtest.h>

#include "net/CookieLines.h"

namespace {

// What a browser's export holds, and what is no cookie in it.
TEST(CookieLines, AFileGivesItsCookieLinesOnly) {
  const std::string file =
      "# Netscape HTTP Cookie File\r\n"
      "\n"
      ".example.org\tTRUE\t/\tFALSE\t2000000000\tsid\tabc\r\n"
      "#HttpOnly_files.example.org\tFALSE\t/dl\tTRUE\t0\ttoken\tx y\n"
      "# a comment\twith\ttabs\tenough\tfor\ta\tcookie\n"
      "too\tfew\tfields\n"
      "last.example.org\tFALSE\t/\tFALSE\t0\tname\tvalue";
  EXPECT_EQ(CookieLines::FromFile(file),
            (std::vector<std::string>{".example.org\tTRUE\t/\tFALSE\t2000000000\tsid\tabc",
                                      "#HttpOnly_files.example.org\tFALSE\t/dl\tTRUE\t0\ttoken\tx y",
                                      "last.example.org\tFALSE\t/\tFALSE\t0\tname\tvalue"}));
  EXPECT_TRUE(CookieLines::FromFile("").empty());
}

// Inline cookies are bound to the one host, never its subdomains ("FALSE"), for every path.
TEST(CookieLines, InlineCookiesAreForTheirHostAlone) {
  struct Case {
    std::string cookies;
    std::vector<std::string> lines;
  } const cases[] = {
      {"a=1", {"h.test\tFALSE\t/\tFALSE\t0\ta\t1"}},
      {" a = 1 ;b=2;; =3; c; d=x=y ", {"h.test\tFALSE\t/\tFALSE\t0\ta\t1", "h.test\tFALSE\t/\tFALSE\t0\tb\t2",
                                       "h.test\tFALSE\t/\tFALSE\t0\td\tx=y"}},
      {"e=", {"h.test\tFALSE\t/\tFALSE\t0\te\t"}},
      {"a=1\tb", {}},
      {"a=1\nb=2", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CookieLines::ForHost(c.cookies, "h.test"), c.lines) << c.cookies;
  EXPECT_TRUE(CookieLines::ForHost("a=1", "").empty());
  EXPECT_TRUE(CookieLines::IsInline("a=1"));
  EXPECT_FALSE(CookieLines::IsInline("cookies.txt"));
}

}  // namespace
