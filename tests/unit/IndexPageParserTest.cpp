/*
 * Tests IndexPageParser against directory listings written the way several web servers write them.
 * Each Case pairs a page with the entries it should yield: an absolute address under the folder,
 * whether the entry is a folder, and a size only when the listing gives an exact byte count. The
 * main test feeds every page through Feed in pieces of several sizes, then calls Finish and
 * compares the entries in order. The other tests check LooksLikeSize on single column texts, the
 * isIndex verdict of the static Read, and reading with a named charset. The folder given to the
 * constructor or to Read is both the base that relative links resolve against and the bound they
 * must stay under.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/IndexPageParser.h"

namespace {

// Default folder for every case; At builds expected addresses on it, and the case of links that
// lead nowhere varies its scheme, port, host and path to show what is refused.
constexpr const char* kFolder = "http://127.0.0.1:8080/pub/";

struct Expected {
  std::string address;
  bool isFolder;
  std::optional<std::uint64_t> size;
};

// Expected entries are listed in page order because the test compares them by index; a link that
// appears twice on a page is expected only once.
struct Case {
  const char* what;
  std::string page;
  std::vector<Expected> entries;
  // Two cases override this: a folder address without its trailing slash, and a host in mixed case
  // that links must match in any letters.
  std::string folder = kFolder;
};

// Plain concatenation with no resolving or escaping, so the rest must already be written the way
// the parser emits it, e.g. At("a%20b.txt").
std::string At(const std::string& rest) { return std::string(kFolder) + rest; }

// Each page is cut down to what its server writes around the links.
const std::vector<Case>& Cases() {
  // A function-local static, built on the first call and reused for every case and piece size in
  // the loop below.
  static const std::vector<Case> cases = {
      {"nginx, exact sizes",
       "<html><head><title>Index of /pub/</title></head><body><h1>Index of /pub/</h1><hr><pre>"
       "<a href=\"../\">../</a>\r\n"
       "<a href=\"docs/\">docs/</a>                                              13-Dec-2026 10:00                   -\r\n"
       "<a href=\"a%20b.txt\">a b.txt</a>                                            13-Dec-2026 10:00                1234\r\n"
       "<a href=\"%D1%84%D0%B0%D0%B9%D0%BB.iso\">&#1092;...&gt;</a>  13-Dec-2026 10:00          5000000000\r\n"
       "</pre><hr></body></html>",
       {{At("docs/"), true, std::nullopt}, {At("a%20b.txt"), false, 1234},
        {At("%D1%84%D0%B0%D0%B9%D0%BB.iso"), false, 5000000000u}}},
      {"nginx, rounded sizes: asked of the file",
       "<html><body><pre><a href=\"../\">../</a>\r\n"
       "<a href=\"big.iso\">big.iso</a>   13-Dec-2026 10:00    2.9M\r\n"
       "<a href=\"small\">small</a>       13-Dec-2026 10:00     913\r\n"
       "<a href=\"kilo\">kilo</a>         13-Dec-2026 10:00      12K\r\n"
       "</pre></body></html>",
       {{At("big.iso"), false, std::nullopt}, {At("small"), false, 913}, {At("kilo"), false, std::nullopt}}},
      {"Apache, table with sort links, parent and rounded and plain sizes",
       "<html><body><h1>Index of /pub</h1><table>"
       "<tr><th valign=\"top\"><img src=\"/icons/blank.gif\" alt=\"[ICO]\"></th>"
       "<th><a href=\"?C=N;O=D\">Name</a></th><th><a href=\"?C=M;O=A\">Last modified</a></th>"
       "<th><a href=\"?C=S;O=A\">Size</a></th><th><a href=\"?C=D;O=A\">Description</a></th></tr>"
       "<tr><td valign=\"top\"><img src=\"/icons/back.gif\" alt=\"[PARENTDIR]\"></td>"
       "<td><a href=\"/\">Parent Directory</a></td><td>&nbsp;</td><td align=\"right\">  - </td><td>&nbsp;</td></tr>"
       "<tr><td valign=\"top\"><img src=\"/icons/folder.gif\" alt=\"[DIR]\"></td>"
       "<td><a href=\"sub/\">sub/</a></td><td align=\"right\">2026-12-13 10:00  </td><td align=\"right\">  - </td><td>&nbsp;</td></tr>"
       "<tr><td valign=\"top\"><img src=\"/icons/text.gif\" alt=\"[TXT]\"></td>"
       "<td><a href=\"notes.txt\">notes.txt</a></td><td align=\"right\">2026-12-13 10:00  </td><td align=\"right\">123 </td><td>&nbsp;</td></tr>"
       "<tr><td valign=\"top\"><img src=\"/icons/unknown.gif\" alt=\"[   ]\"></td>"
       "<td><a href=\"image.iso\">image.iso</a></td><td align=\"right\">2026-12-13 10:00  </td><td align=\"right\">2.9M</td><td>&nbsp;</td></tr>"
       "</table></body></html>",
       {{At("sub/"), true, std::nullopt}, {At("notes.txt"), false, 123}, {At("image.iso"), false, std::nullopt}}},
      {"Apache, preformatted",
       "<html><body><pre><img src=\"/icons/blank.gif\" alt=\"Icon \"> <a href=\"?C=N;O=D\">Name</a>\n"
       "<img src=\"/icons/back.gif\" alt=\"[PARENTDIR]\"> <a href=\"/\">Parent Directory</a>          -\n"
       "<img src=\"/icons/text.gif\" alt=\"[TXT]\"> <a href=\"notes.txt\">notes.txt</a>   2026-12-13 10:00  123\n"
       "<img src=\"/icons/unknown.gif\" alt=\"[   ]\"> <a href=\"image.iso\">image.iso</a>   2026-12-13 10:00  2.9M\n"
       "</pre></body></html>",
       {{At("notes.txt"), false, 123}, {At("image.iso"), false, std::nullopt}}},
      {"lighttpd",
       "<html><body><h2>Index of /pub/</h2><div class=\"list\"><table summary=\"Directory Listing\">"
       "<thead><tr><th class=\"n\">Name</th><th class=\"m\">Last Modified</th><th class=\"s\">Size</th>"
       "<th class=\"t\">Type</th></tr></thead><tbody>"
       "<tr class=\"d\"><td class=\"n\"><a href=\"../\">..</a>/</td><td class=\"m\">&nbsp;</td><td class=\"s\">- &nbsp;</td><td class=\"t\">Directory</td></tr>"
       "<tr class=\"d\"><td class=\"n\"><a href=\"sub/\">sub</a>/</td><td class=\"m\">2026-Dec-13 10:00:00</td><td class=\"s\">- &nbsp;</td><td class=\"t\">Directory</td></tr>"
       "<tr><td class=\"n\"><a href=\"a.bin\">a.bin</a></td><td class=\"m\">2026-Dec-13 10:00:00</td><td class=\"s\">1.2K</td><td class=\"t\">application/octet-stream</td></tr>"
       "<tr><td class=\"n\"><a href=\"b.bin\">b.bin</a></td><td class=\"m\">2026-Dec-13 10:00:00</td><td class=\"s\">77</td><td class=\"t\">application/octet-stream</td></tr>"
       "</tbody></table></div></body></html>",
       {{At("sub/"), true, std::nullopt}, {At("a.bin"), false, std::nullopt}, {At("b.bin"), false, 77}}},
      {"Python's http.server: names only",
       "<!DOCTYPE HTML><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Directory listing for /pub/</title>"
       "</head><body><h1>Directory listing for /pub/</h1><hr><ul>"
       "<li><a href=\"%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0/\">папка/</a></li>"
       "<li><a href=\"100%25.txt\">100%.txt</a></li>"
       "<li><a href=\"x%20y.txt\">x y.txt</a></li></ul><hr></body></html>",
       {{At("%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0/"), true, std::nullopt}, {At("100%25.txt"), false, std::nullopt},
        {At("x%20y.txt"), false, std::nullopt}}},
      {"links that lead nowhere below the folder",
       "<html><body><pre>"
       "<a href=\"./\">itself</a>\n<a href=\".\">itself</a>\n<a href=\"/pub/\">itself</a>\n"
       "<a href=\"../\">up</a>\n<a href=\"..\">up</a>\n<a href=\"sub/../../x\">up and across</a>\n"
       "<a href=\"%2E%2E/\">up, escaped</a>\n<a href=\"a%2Fb\">a slash, escaped</a>\n"
       "<a href=\"http://other.example/pub/x\">another host</a>\n<a href=\"http://127.0.0.1:8081/pub/x\">another port</a>\n"
       "<a href=\"https://127.0.0.1:8080/pub/x\">another scheme</a>\n<a href=\"/elsewhere/x\">another path</a>\n"
       "<a href=\"/pubx/y\">a path that only begins alike</a>\n<a href=\"sub/deeper.txt\">two levels down</a>\n"
       "<a href=\"?C=M;O=A\">sort</a>\n<a href=\"x.txt?download=1\">a query</a>\n<a href=\"#top\">a fragment</a>\n"
       "<a href=\"mailto:a@example.org\">mail</a>\n<a href=\"javascript:void(0)\">script</a>\n<a>no href</a>\n"
       "<a href=\"\">empty</a>\n<a href=\"  kept.txt  \">blanks around</a>\n"
       "<a href=\"http://127.0.0.1:8080/pub/abs.txt\">absolute, inside</a>\n"
       "</pre></body></html>",
       {{At("kept.txt"), false, std::nullopt}, {At("abs.txt"), false, std::nullopt}}},
      {"the same link twice is one entry, with the size either gives",
       "<html><body><table><tr><td><a href=\"f.bin\"><img src=\"i.gif\"></a></td><td><a href=\"f.bin\">f.bin</a></td>"
       "<td>2026-12-13 10:00</td><td>4096</td></tr></table></body></html>",
       {{At("f.bin"), false, 4096}}},
      {"a number alone after a link is no size column",
       "<html><body><p><a href=\"chapter\">chapter</a> 12\n</p></body></html>",
       {{At("chapter"), false, std::nullopt}}},
      {"a size beyond 64 bits is none",
       "<html><body><pre><a href=\"huge\">huge</a>  13-Dec-2026 10:00  18446744073709551616\n</pre></body></html>",
       {{At("huge"), false, std::nullopt}}},
      {"an unescaped blank and UTF-8 name are escaped as curl sends them",
       "<html><head><meta charset=\"utf-8\"></head><body><a href=\"a b.txt\">a b</a><a href=\"я.txt\">я</a></body></html>",
       {{At("a%20b.txt"), false, std::nullopt}, {At("%d1%8f.txt"), false, std::nullopt}}},
      {"a folder address without its last \"/\" is read as the folder",
       "<html><body><a href=\"f\">f</a></body></html>", {{At("f"), false, std::nullopt}},
       "http://127.0.0.1:8080/pub"},
      {"scheme and server are the same in any letters",
       "<html><body><a href=\"HTTP://FILES.example/pub/a\">a</a><a href=\"b\">b</a></body></html>",
       {{"http://FILES.example/pub/a", false, std::nullopt}, {"http://Files.Example/pub/b", false, std::nullopt}},
       "http://Files.Example/pub/"},
      {"no HTML at all", "just text, 123 bytes", {}},
      {"broken HTML still gives its links",
       "<html><body><pre><a href=\"one\">one</a>  13-Dec-2026 10:00  5\n<a href=\"two\"><b>two</pre",
       {{At("one"), false, 5}, {At("two"), false, std::nullopt}}},
      {"a row's first size column is its size, though rounded; a later number is none",
       "<table><tr><td><a href=\"r.iso\">r.iso</a></td><td>2.9M</td><td>1234</td></tr>"
       "<tr><td><a href=\"e.bin\">e.bin</a></td><td>-</td><td>77</td></tr></table>",
       {{At("r.iso"), false, std::nullopt}, {At("e.bin"), false, std::nullopt}}},
      {"no page", "", {}},
  };
  return cases;
}

}  // namespace

// A page comes in pieces cut anywhere, in a tag, a name or a number: each way of cutting
// it reads as the whole page does.
TEST(IndexPageParser, ReadsTheEntriesOfEachServersPage) {
  // Every case runs once per piece size, each time with a fresh parser, so no state carries over
  // from one run to the next.
  for (const Case& c : Cases()) {
    // Piece size page.size() + 1 hands the whole page to a single Feed call; 1 cuts between every
    // byte; 7 cuts at uneven points inside tags, names and numbers; 4096 is a buffer-sized piece.
    // For the empty page the loop body never runs, so Finish alone must return no entries.
    for (const std::size_t piece : {c.page.size() + 1, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      // Puts the case's label and the piece size into any failure message, since the same case
      // fails differently depending on where the page was cut.
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      IndexPageParser parser(c.folder);
      // substr clamps at the end of the page: a 10-byte page with pieces of 7 is fed as bytes 0 to
      // 6, then bytes 7 to 9.
      for (std::size_t at = 0; at < c.page.size(); at += piece) parser.Feed(std::string_view(c.page).substr(at, piece));
      const auto entries = parser.Finish().entries;
      // An ASSERT returns from the whole TEST body, so a wrong entry count stops all remaining
      // cases instead of indexing past the end of either vector.
      ASSERT_EQ(entries.size(), c.entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].address, c.entries[i].address);
        // Streams the address so a failure names the entry whose folder flag or size is wrong.
        EXPECT_EQ(entries[i].isFolder, c.entries[i].isFolder) << entries[i].address;
        EXPECT_EQ(entries[i].size, c.entries[i].size) << entries[i].address;
      }
    }
  }
}

TEST(IndexPageParser, TellsSizesFromOtherColumns) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true},     {"1234", true},   {"2.9M", true},       {"12K", true},  {"1.2 KiB", true},
      {"900B", true},  {"-", true},      {"2026-12-13", false}, {"10:00", false}, {"", false},
      {"1.", false},   {"K", false},     {"12 apples", false}, {"--", false}, {"1,234", false},
  };
  for (const auto& [text, isSize] : cases) EXPECT_EQ(IndexPageParser::LooksLikeSize(text), isSize) << text;
}

// Only a page that a server wrote as a folder's index is walked: its title or first heading
// says so. A site's home page links to pages below it too, and would be crawled as a tree.
TEST(IndexPageParser, TellsAFolderIndexFromAnyOtherPage) {
  // Only whole pages are listed here, because the verdict depends on the title or the first
  // heading, not on what the links look like.
  const struct {
    const char* what;
    std::string page;
    bool isIndex;
  } cases[] = {
      {"nginx", "<html><head><title>Index of /pub/</title></head><body><h1>Index of /pub/</h1></body></html>", true},
      {"Apache, a heading and no title", "<html><body><h1>Index of /pub</h1><table></table></body></html>", true},
      {"Python's http.server", "<html><head><title>Directory listing for /pub/</title></head></html>", true},
      {"a title of its own over an index's heading", "<title>Files</title><h1>Index of /pub/</h1>", true},
      {"blanks around the title", "<title>\n  Index of /pub/ </title>", true},
      {"a home page", "<html><head><title>Welcome</title></head><body><a href=\"a/\">a</a></body></html>", false},
      {"an index only further down", "<title>News</title><h1>News</h1><h1>Index of /pub/</h1>", false},
      {"words alike but no path", "<title>Index of everything we sell</title>", false},
      {"no title, no heading", "<a href=\"a/\">a</a>", false},
  };
  for (const auto& c : cases) {
    // Read is the one-shot form: it takes a whole page and a folder and returns the result
    // directly, with no Feed or Finish calls. The "further down" case shows that a later heading
    // reading "Index of" does not count.
    const auto page = IndexPageParser::Read(c.page, kFolder);
    EXPECT_EQ(page.isIndex, c.isIndex) << c.what;
  }
}

// The charset the answer names reads the page, even when it comes in pieces: "я" in
// windows-1251 is one byte, 0xFF, and its address is that letter's UTF-8, escaped.
TEST(IndexPageParser, ReadsThePageInTheAnswersCharset) {
  // The byte 0xFF appears in both the href and the link text; no size of 42 is expected unless the
  // row is read the same way as in a UTF-8 page.
  const std::string page = "<html><body><pre><a href=\"\xff.txt\">\xff.txt</a>  13-Dec-2026 10:00   42\n</pre></body></html>";
  // The whole page in one Feed call, then one byte per call, so the charset must apply to every
  // piece and not just the first.
  for (const std::size_t piece : {page.size(), std::size_t{1}}) {
    // The second argument names the answer's charset; without it, the bare 0xFF would not be read
    // as that letter.
    IndexPageParser parser(kFolder, "windows-1251");
    for (std::size_t at = 0; at < page.size(); at += piece) parser.Feed(std::string_view(page).substr(at, piece));
    const auto entries = parser.Finish().entries;
    ASSERT_EQ(entries.size(), 1u) << piece;
    // The address holds the letter's UTF-8 bytes escaped in lower case, the same form the UTF-8
    // case above expects for a name the page left unescaped.
    EXPECT_EQ(entries[0].address, At("%d1%8f.txt"));
    EXPECT_EQ(entries[0].size, 42u);
  }
}
