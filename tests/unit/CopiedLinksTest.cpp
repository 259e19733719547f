#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "query/CopiedLinks.h"

namespace {

using Addresses = std::vector<std::string>;

struct Case {
  const char* what;
  std::string copy;
  bool askHttps;
  Addresses addresses;
};

void ExpectLinks(const std::vector<Case>& cases, CopiedLinkList (*read)(std::string_view, bool)) {
  for (const Case& c : cases) {
    const CopiedLinkList list = read(c.copy, c.askHttps);
    EXPECT_EQ(list.addresses, c.addresses) << c.what;
    EXPECT_EQ(list.leftOut, 0u) << c.what;
    EXPECT_FALSE(list.readInPart) << c.what;
  }
}

std::string Numbered(std::size_t n) { return "http://example.com/" + std::to_string(n); }

}  // namespace

TEST(CopiedLinks, TakesEveryLinkOfAText) {
  const std::vector<Case> cases = {
      {"links in prose", "Get http://example.com/a.iso or ftp://ftp.example.org/pub/b.tar.gz today", false,
       {"http://example.com/a.iso", "ftp://ftp.example.org/pub/b.tar.gz"}},
      {"one link a line", "http://example.com/a\r\nftp://user:pw@example.com/b\n", false,
       {"http://example.com/a", "ftp://user:pw@example.com/b"}},
      {"https only when asked", "https://example.com/s http://example.com/p", false, {"http://example.com/p"}},
      {"https asked", "https://example.com/s http://example.com/p", true,
       {"https://example.com/s", "http://example.com/p"}},
      {"no www. word inside an https link", "https://www.example.com/x", false, {}},
      {"schemes in any case, hosts lowered", "HTTP://Example.COM/A Ftp://FTP.example.com/B", false,
       {"http://example.com/A", "ftp://ftp.example.com/B"}},
      {"a scheme run into a word is none", "xhttp://example.com/a 2ftp://example.com/b", false, {}},
      {"a scheme after a colon", "mirror:http://example.com/a", false, {"http://example.com/a"}},
      {"www. words get http://", "see www.example.com/f, or (www.example.org)", false,
       {"http://www.example.com/f", "http://www.example.org/"}},
      {"www. only in small letters, as the capture rule has it", "WWW.example.com/f", false, {}},
      {"www. inside a host or another address", "ftp.www.example.com gopher://www.example.com/ x/www.a.b", false,
       {}},
      {"a prefix alone is no link", "http:// www. ftp://.", false, {}},
      {"what curl refuses is left out", "http://example.com:99999/ http://[::1/ http://example.com/ok", false,
       {"http://example.com/ok"}},
      {"other schemes never", "mailto:a@example.com javascript:alert(1) file:///etc/passwd", false, {}},
      {"an ftp path that decodes to a command is refused", "ftp://example.com/a%0d%0aDELE%20b", false, {}},
  };
  ExpectLinks(cases, &CopiedLinks::FromText);
}

TEST(CopiedLinks, EndsATextLinkWhereTheLinkEnds) {
  const std::vector<Case> cases = {
      {"sentence marks", "http://example.com/a. http://example.com/b, http://example.com/c; http://example.com/d: "
                         "http://example.com/e! http://example.com/f? http://example.com/g...",
       false,
       {"http://example.com/a", "http://example.com/b", "http://example.com/c", "http://example.com/d",
        "http://example.com/e", "http://example.com/f", "http://example.com/g"}},
      {"inner punctuation stays", "http://example.com/a.b,c;d:e!f?g=h'i", false,
       {"http://example.com/a.b,c;d:e!f?g=h'i"}},
      {"quotes and angle brackets", "'http://example.com/a' \"http://example.com/b\" <http://example.com/c>", false,
       {"http://example.com/a", "http://example.com/b", "http://example.com/c"}},
      {"typographic quotes", "\u201chttp://example.com/a\u201d \u00abhttp://example.com/b\u00bb", false,
       {"http://example.com/a", "http://example.com/b"}},
      {"characters no address holds", "http://example.com/a|b http://example.com/c\\d http://example.com/e{f "
                                      "http://example.com/g`h http://example.com/i^j",
       false,
       {"http://example.com/a", "http://example.com/c", "http://example.com/e", "http://example.com/g",
        "http://example.com/i"}},
      {"blanks and controls", "http://example.com/a\tx http://example.com/b\x01x http://example.com/c\x7fx", false,
       {"http://example.com/a", "http://example.com/b", "http://example.com/c"}},
      {"Unicode blanks and C1 controls", "http://example.com/a\u00a0(2 MB) http://example.com/b\u2003x "
                                         "http://example.com/c\u0085x",
       false, {"http://example.com/a", "http://example.com/b", "http://example.com/c"}},
      {"text written without spaces", "\u8bf7\u770bhttp://example.com/a\u3002\u8c22", false, {"http://example.com/a"}},
      {"a bracket around the link goes", "(http://example.com/a) [http://example.com/b]", false,
       {"http://example.com/a", "http://example.com/b"}},
      {"a bracket the link opened stays", "http://en.wikipedia.org/wiki/Foo_(bar)", false,
       {"http://en.wikipedia.org/wiki/Foo_(bar)"}},
      {"both at once", "(see http://en.wikipedia.org/wiki/Foo_(bar)).", false,
       {"http://en.wikipedia.org/wiki/Foo_(bar)"}},
      {"an IPv6 host in brackets", "[http://[::1]:8080/x]", false, {"http://[::1]:8080/x"}},
      {"a markdown link", "[the file](http://example.com/a)", false, {"http://example.com/a"}},
  };
  ExpectLinks(cases, &CopiedLinks::FromText);
}

TEST(CopiedLinks, MergesWhatCurlWritesTheSame) {
  const std::vector<Case> cases = {
      {"case of scheme and host, dot segments, an empty port",
       "HTTP://Example.com/a http://example.com/a http://EXAMPLE.COM/b/../a http://example.com:/a", false,
       {"http://example.com/a"}},
      {"a www. word and its address", "www.example.com/f http://www.example.com/f", false,
       {"http://www.example.com/f"}},
      {"the path's case is kept", "http://example.com/a http://example.com/A", false,
       {"http://example.com/a", "http://example.com/A"}},
      {"the first appearance gives the place", "http://b.example/ http://a.example/ HTTP://B.EXAMPLE/", false,
       {"http://b.example/", "http://a.example/"}},
  };
  ExpectLinks(cases, &CopiedLinks::FromText);
}

// Bytes beyond ASCII are escaped where curl escapes them; what stays unescaped must be valid
// UTF-8, or the window could neither show it nor hand it on unchanged.
TEST(CopiedLinks, BytesBeyondAscii) {
  const std::vector<Case> cases = {
      {"a UTF-8 path", "http://example.com/M\u00fcller.iso", false, {"http://example.com/M%c3%bcller.iso"}},
      {"a UTF-8 host", "http://b\u00fccher.example/", false, {"http://b\u00fccher.example/"}},
      {"a stray byte in the path", "http://example.com/a\xff\xfe", false, {"http://example.com/a%ff%fe"}},
      {"a stray byte in the host", "http://\xff.example.com/ http://example.com/ok", false,
       {"http://example.com/ok"}},
      {"a UTF-8 sequence cut short at the end", "http://example.com/a\xc3", false, {"http://example.com/a%c3"}},
  };
  ExpectLinks(cases, &CopiedLinks::FromText);
}

TEST(CopiedLinks, TakesTheAnchorsOfAnHtmlCopy) {
  const std::vector<Case> cases = {
      {"a browser's fragment",
       "<html><body><!--StartFragment--><a href=\"http://example.com/a\">A</a> and "
       "<A HREF='ftp://example.org/b'>B</A><!--EndFragment--></body></html>",
       false, {"http://example.com/a", "ftp://example.org/b"}},
      {"relative links against the base",
       "<base href=\"http://example.com/dir/page.html\"><a href=\"f.iso\">f</a><a href=\"../up.iso\">u</a>"
       "<a href=\"//other.example/x\">x</a><a href=\"/root\">r</a>",
       false,
       {"http://example.com/dir/f.iso", "http://example.com/up.iso", "http://other.example/x",
        "http://example.com/root"}},
      {"a base after the links is the base", "<a href=\"f\">f</a><base href=\"http://example.com/d/\">", false,
       {"http://example.com/d/f"}},
      {"the first base with an href", "<base target=\"_blank\"><base href=\"http://a.example/\">"
                                      "<base href=\"http://b.example/\"><a href=\"f\">f</a>",
       false, {"http://a.example/f"}},
      {"relative links without a base", "<a href=\"f.iso\">f</a><a href=\"/abs\">a</a><a href=\"//h.example/x\">x</a>",
       false, {}},
      {"a relative base is none", "<base href=\"/dir/\"><a href=\"f\">f</a>", false, {}},
      {"an absolute link beside a relative one", "<a href=\"f\">f</a><a href=\"http://example.com/g\">g</a>", false,
       {"http://example.com/g"}},
      {"other schemes, an empty href, a bare fragment",
       "<base href=\"http://example.com/d/\"><a href=\"javascript:void(0)\">j</a>"
       "<a href=\"mailto:a@example.com\">m</a><a href=\"data:text/plain,x\">d</a><a href=\"\">e</a><a>none</a>",
       false, {}},
      {"https only when asked", "<a href=\"https://example.com/s\">s</a><a href=\"http://example.com/p\">p</a>", false,
       {"http://example.com/p"}},
      {"https asked", "<a href=\"https://example.com/s\">s</a><a href=\"http://example.com/p\">p</a>", true,
       {"https://example.com/s", "http://example.com/p"}},
      {"an https base with http not asked", "<base href=\"https://example.com/\"><a href=\"f\">f</a>", false, {}},
      {"duplicates after curl", "<a href=\"HTTP://Example.com/a\">1</a><a href=\"http://example.com/b/../a\">2</a>",
       false, {"http://example.com/a"}},
      {"entities and blanks in the href", "<a href=\"  http://example.com/?a=1&amp;b=2&#x26;c=3\n\">x</a>", false,
       {"http://example.com/?a=1&b=2&c=3"}},
      {"only anchors", "<p>http://example.com/text</p><img src=\"http://example.com/i.png\">"
                       "<link href=\"http://example.com/s.css\"><area href=\"http://example.com/m\">",
       false, {}},
      {"a UTF-8 copy without a charset", "<a href=\"http://example.com/M\u00fcller\">x</a>", false,
       {"http://example.com/M%c3%bcller"}},
      {"a Latin-1 copy that says so",
       "<meta charset=\"iso-8859-1\"><a href=\"http://example.com/M\xfcller\">x</a>", false,
       {"http://example.com/M%c3%bcller"}},
      {"a copy that ends before an href's value", "<a href=\"http://example.com/a\">x<a href=", false,
       {"http://example.com/a"}},
  };
  ExpectLinks(cases, &CopiedLinks::FromHtml);
}

TEST(CopiedLinks, ReadsAnHtmlCopyInUtf16) {
  std::string utf16 = "\xff\xfe";
  for (const char c : std::string("<a href=\"http://example.com/a\">a</a>")) utf16 += {c, '\0'};
  EXPECT_EQ(CopiedLinks::FromHtml(utf16, false).addresses, Addresses{"http://example.com/a"});
}

// kMostLinks distinct links are listed; those after are counted, each once.
TEST(CopiedLinks, ListsAtMostTheBoundAndCountsTheRest) {
  std::string text;
  std::string html = "<ul>";
  for (std::size_t n = 0; n < CopiedLinks::kMostLinks + 5; ++n) {
    text += Numbered(n) + " " + Numbered(n % 3) + "\n";
    html += "<li><a href=\"" + Numbered(n) + "\">" + std::to_string(n) + "</a>";
  }
  for (const CopiedLinkList& list : {CopiedLinks::FromText(text, false), CopiedLinks::FromHtml(html, false)}) {
    ASSERT_EQ(list.addresses.size(), CopiedLinks::kMostLinks);
    EXPECT_EQ(list.addresses.front(), Numbered(0));
    EXPECT_EQ(list.addresses.back(), Numbered(CopiedLinks::kMostLinks - 1));
    EXPECT_EQ(list.leftOut, 5u);
    EXPECT_FALSE(list.readInPart);
  }
}

// Past kMostWeighed distinct candidates reading stops, and says so.
TEST(CopiedLinks, StopsCountingAtItsOwnBound) {
  std::string text;
  for (std::size_t n = 0; n < CopiedLinks::kMostWeighed + 10; ++n) text += Numbered(n) + " ";
  const CopiedLinkList list = CopiedLinks::FromText(text, false);
  EXPECT_EQ(list.addresses.size(), CopiedLinks::kMostLinks);
  EXPECT_EQ(list.leftOut, CopiedLinks::kMostWeighed - CopiedLinks::kMostLinks);
  EXPECT_TRUE(list.readInPart);
}

TEST(CopiedLinks, ACopyPastTheReadBoundIsCutWithoutCuttingALink) {
  const std::string first = "http://example.com/first";
  const std::string cutLink = "http://example.com/cut-in-two";
  std::string text = first + std::string(CopiedLinks::kMostBytesRead - first.size() - 10, ' ') + cutLink;
  CopiedLinkList list = CopiedLinks::FromText(text, false);
  EXPECT_EQ(list.addresses, Addresses{first});
  EXPECT_TRUE(list.readInPart);

  text.resize(CopiedLinks::kMostBytesRead);  // the copy ends where the bound does: nothing is cut
  list = CopiedLinks::FromText(text, false);
  EXPECT_EQ(list.addresses, (Addresses{first, "http://exa/"}));
  EXPECT_FALSE(list.readInPart);

  const std::string anchor = "<a href=\"" + first + "\">f</a>";
  std::string html = anchor + std::string(CopiedLinks::kMostBytesRead - anchor.size() - 10, ' ') + "<a href=\"" +
                     cutLink + "\">c</a>";
  list = CopiedLinks::FromHtml(html, false);
  EXPECT_EQ(list.addresses, Addresses{first});
  EXPECT_TRUE(list.readInPart);
}

// Each bound on libxml2's work ends the reading there: the links before it are kept.
TEST(CopiedLinks, StopsReadingAHostilePageAtItsBounds) {
  const std::string before = "<a href=\"http://example.com/before\">b</a>";
  const std::string after = "<a href=\"http://example.com/after\">a</a>";
  auto repeated = [](const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t n = 0; n < times; ++n) text += piece;
    return text;
  };
  const struct {
    const char* what;
    std::string middle;
  } cases[] = {
      {"nested too deep", repeated("<b>", CopiedLinks::kMostDepth)},
      {"too many errors", repeated("&", CopiedLinks::kMostParserErrors + 1)},
      {"too many elements", repeated("<br>", CopiedLinks::kMostElements)},
  };
  for (const auto& c : cases) {
    const CopiedLinkList list = CopiedLinks::FromHtml(before + c.middle + after, false);
    EXPECT_EQ(list.addresses, Addresses{"http://example.com/before"}) << c.what;
    EXPECT_TRUE(list.readInPart) << c.what;
  }
  // Just below each bound, the page is read to its end.
  const CopiedLinkList deepEnough = CopiedLinks::FromHtml(before + repeated("<b>", 100) + after, false);
  EXPECT_EQ(deepEnough.addresses, (Addresses{"http://example.com/before", "http://example.com/after"}));
  EXPECT_FALSE(deepEnough.readInPart);
}

// The slowest copies of the read bound's size the author could make: each one's time is
// printed (it is measured, not judged here), and what was found is checked.
TEST(CopiedLinks, ReadsTheLargestCopiesInBoundedTime) {
  struct Load {
    const char* what;
    std::function<std::string(std::size_t)> piece;  // the n-th piece; repeated to the read bound
    CopiedLinkList (*read)(std::string_view, bool);
    std::size_t addresses;
    bool readInPart;
  };
  const Load loads[] = {
      {"text: distinct links", [](std::size_t n) { return "http://h" + std::to_string(n) + ".example/ "; },
       &CopiedLinks::FromText, CopiedLinks::kMostLinks, true},
      {"text: one link repeated", [](std::size_t) { return std::string("http://example.com/a "); },
       &CopiedLinks::FromText, 1, false},
      {"text: one host in changing case",
       [](std::size_t n) {
         std::string link = "http://abcdefghijklmnopqr.example/ ";
         for (std::size_t bit = 0; bit < 18; ++bit)
           if (n >> bit & 1) link[7 + bit] = static_cast<char>(link[7 + bit] - 'a' + 'A');
         return link;
       },
       &CopiedLinks::FromText, 1, true},
      {"text: www. words and near-links", [](std::size_t n) { return "www.w" + std::to_string(n) + ".example htt: "; },
       &CopiedLinks::FromText, CopiedLinks::kMostLinks, true},
      {"text: one link closing endless brackets",
       [](std::size_t n) { return n == 0 ? std::string("http://example.com/") : std::string(")"); },
       &CopiedLinks::FromText, 1, false},
      {"html: distinct anchors",
       [](std::size_t n) { return "<a href=http://h" + std::to_string(n) + ".example/>x</a>"; },
       &CopiedLinks::FromHtml, CopiedLinks::kMostLinks, true},
      {"html: relative anchors against a base",
       [](std::size_t n) {
         return (n == 0 ? std::string("<base href=http://example.com/d/>") : "") + "<a href=f" + std::to_string(n) +
                ">x</a>";
       },
       &CopiedLinks::FromHtml, CopiedLinks::kMostLinks, true},
      {"html: paragraphs", [](std::size_t) { return std::string("<p>"); }, &CopiedLinks::FromHtml, 0, true},
      {"html: errors", [](std::size_t) { return std::string("&"); }, &CopiedLinks::FromHtml, 0, true},
      {"html: processing instructions never ended", [](std::size_t) { return std::string("<?"); },
       &CopiedLinks::FromHtml, 0, true},
      {"html: attributes named again", [](std::size_t) { return std::string("<a x"); }, &CopiedLinks::FromHtml, 0,
       true},
      {"html: stray end tags at the deepest nesting",
       [](std::size_t n) { return n < CopiedLinks::kMostDepth - 3 ? std::string("<b>") : std::string("</i>"); },
       &CopiedLinks::FromHtml, 0, true},
      {"html: each bound all but reached",
       [](std::size_t n) {
         constexpr std::size_t kDeep = CopiedLinks::kMostDepth - 3;
         constexpr std::size_t kStray = kDeep + CopiedLinks::kMostParserErrors - 10;
         constexpr std::size_t kAnchors = kStray + CopiedLinks::kMostWeighed - 10;
         if (n < kDeep) return std::string("<b>");
         if (n < kStray) return std::string("</i>");
         if (n < kAnchors) return "<a href=http://h" + std::to_string(n) + ".example/>x</a>";
         return std::string("<p>");
       },
       &CopiedLinks::FromHtml, CopiedLinks::kMostLinks, true},
  };
  for (const Load& load : loads) {
    std::string copy;
    copy.reserve(CopiedLinks::kMostBytesRead);
    for (std::size_t n = 0;; ++n) {
      const std::string piece = load.piece(n);
      if (copy.size() + piece.size() > CopiedLinks::kMostBytesRead) break;
      copy += piece;
    }
    const auto start = std::chrono::steady_clock::now();
    const CopiedLinkList list = load.read(copy, false);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("[  timing  ] %-45s %zu bytes: %8.1f ms, %zu listed, %zu left out\n", load.what, copy.size(),
                took.count(), list.addresses.size(), list.leftOut);
    EXPECT_EQ(list.addresses.size(), load.addresses) << load.what;
    EXPECT_EQ(list.readInPart, load.readInPart) << load.what;
  }
}
