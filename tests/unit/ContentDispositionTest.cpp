#include <gtest/gtest.h>

#include "net/ContentDisposition.h"
#include "net/SafeFileName.h"

namespace {

using Name = std::optional<std::string>;

std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      shown += hex;
    }
  }
  return shown;
}

}  // namespace

// Which parameter names the file, and how its value is read (RFC 6266, RFC 8187).
TEST(ContentDisposition, PrefersTheExtendedNameAndReadsBothForms) {
  const std::pair<std::string, Name> cases[] = {
      {"attachment; filename=report.pdf", "report.pdf"},
      {"attachment; filename=\"annual report.pdf\"", "annual report.pdf"},
      {"inline; filename=\"page.html\"", "page.html"},
      {"attachment;filename=tight.txt", "tight.txt"},
      {"  attachment ;  filename  =  \"spaced.txt\"  ", "spaced.txt"},
      // The extended form wins, whichever comes first.
      {"attachment; filename=\"fallback.txt\"; filename*=UTF-8''%E2%82%AC%20rates.txt", "\xe2\x82\xac rates.txt"},
      {"attachment; filename*=UTF-8''%E2%82%AC%20rates.txt; filename=\"fallback.txt\"", "\xe2\x82\xac rates.txt"},
      {"attachment; FILENAME*=utf-8'en'na%C3%AFve.txt", "na\xc3\xafve.txt"},
      {"attachment; filename*=ISO-8859-1'de'Gr%FC%DFe.txt", "Gr\xc3\xbc\xc3\x9f" "e.txt"},
      {"attachment; FileName=\"Mixed.Case\"", "Mixed.Case"},
      // An extended name that gives nothing leaves the plain one.
      {"attachment; filename*=UTF-8''%FF%FE.txt; filename=\"plain.txt\"", "plain.txt"},
      {"attachment; filename*=KOI8-R''%F0%D2.txt; filename=\"plain.txt\"", "plain.txt"},
      {"attachment; filename*=no-quotes.txt; filename=\"plain.txt\"", "plain.txt"},
      {"attachment; filename*=UTF-8''..; filename=\"plain.txt\"", "plain.txt"},
      {"attachment; filename*=UTF-8''%FF", std::nullopt},
      // Quoted strings keep what their escapes and semicolons say.
      {"attachment; filename=\"say \\\"hi\\\".txt\"", "say \"hi\".txt"},
      {"attachment; filename=\"a;b.txt\"; size=3", "a;b.txt"},
      {"attachment; note=\"filename=evil.exe;\"; filename=good.txt", "good.txt"},
      {"attachment; filename=\"unterminated.txt", std::nullopt},
      {"attachment; filename=\"unterminated.txt; filename=second.txt", std::nullopt},
      // The plain form is not percent-decoded; bytes that are no UTF-8 are ISO-8859-1.
      {"attachment; filename=\"100%25.txt\"", "100%25.txt"},
      {"attachment; filename=\"caf\xe9.txt\"", "caf\xc3\xa9.txt"},
      {"attachment; filename=\"\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0.zip\"", "\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0.zip"},
      // The first of a name counts; a parameter without a type before it still does.
      {"attachment; filename=first.txt; filename=second.txt", "first.txt"},
      {"filename=no-type.txt", "no-type.txt"},
      // Never a path.
      {"attachment; filename=\"../../etc/passwd\"", "passwd"},
      {"attachment; filename*=UTF-8''..%2F..%2F.bashrc", ".bashrc"},
      {"attachment; filename=\"C:\\\\Windows\\\\evil.dll\"", "evil.dll"},
      {"attachment; filename=\"..\"", std::nullopt},
      {"attachment; filename=\"dir/\"", std::nullopt},
      // Nothing to name the file by.
      {"attachment", std::nullopt},
      {"inline", std::nullopt},
      {"", std::nullopt},
      {"attachment; filename=", std::nullopt},
      {"attachment; filename", std::nullopt},
      {";;;==;\"", std::nullopt},
      {"attachment; name=\"field\"", std::nullopt},
  };
  for (const auto& [value, name] : cases) EXPECT_EQ(ContentDisposition::FileName(value), name) << Printable(value);
}

// Whatever a server sends, what comes out is one UTF-8 name that can be shown and saved.
TEST(SafeFileName, KeepsOneShowableName) {
  const std::pair<std::string, Name> cases[] = {
      {"file.iso", "file.iso"},
      {"a..b", "a..b"},
      {"/srv/data/file.bin", "file.bin"},
      {"dir\\sub\\file.bin", "file.bin"},
      {"line\r\nbreak\t.txt", "linebreak.txt"},
      {std::string("nul\0.txt", 8), "nul.txt"},
      {"del\x7f.txt", "del.txt"},
      {"c1\xc2\x85.txt", "c1.txt"},                              // NEL
      {"invoice\xe2\x80\xaetxt.exe", "invoicetxt.exe"},          // right-to-left override
      {"para\xe2\x80\xa9graph", "paragraph"},                    // paragraph separator
      {"  blanks around  ", "blanks around"},
      {"\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"a/..", std::nullopt},
      {"\x01\x02", std::nullopt},
      {"   ", std::nullopt},
      {"bad\xff.txt", std::nullopt},
      {"overlong\xc0\xaf", std::nullopt},
      {"surrogate\xed\xa0\x80", std::nullopt},
      {"cut\xe2\x82", std::nullopt},
      {"past\xf4\x90\x80\x80", std::nullopt},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName::From(name), safe) << Printable(name);
}

// A long name is cut on a character's boundary, never within one.
TEST(SafeFileName, CutsALongNameBetweenCharacters) {
  EXPECT_EQ(SafeFileName::From(std::string(300, 'a')), std::string(255, 'a'));
  std::string cyrillic;
  for (int i = 0; i < 200; ++i) cyrillic += "\xd1\x84";  // two bytes each
  const auto cut = SafeFileName::From("x" + cyrillic);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), 255u);
  EXPECT_TRUE(SafeFileName::IsUtf8(*cut));
  const auto cutAtBlank = SafeFileName::From(std::string(254, 'a') + " b");
  EXPECT_EQ(cutAtBlank, std::string(254, 'a')) << "no blank left at the end";
}

TEST(SafeFileName, NamesAFileByItsAddress) {
  const std::pair<std::string, Name> cases[] = {
      {"http://example.org/files/report.pdf", "report.pdf"},
      {"http://example.org/files/report.pdf?session=1#top", "report.pdf"},
      {"http://example.org/%D1%84%D0%B0%D0%B9%D0%BB%20one.txt", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb one.txt"},
      {"http://example.org/a%2F..%2Fb.txt", "b.txt"},
      {"http://example.org/a%0D%0Ab.txt", "ab.txt"},
      {"ftp://example.org/pub/image.iso;type=i", "image.iso"},
      {"ftp://user:pass@example.org/pub/%E2%82%AC.txt", "\xe2\x82\xac.txt"},
      {"http://example.org/files/", std::nullopt},
      {"http://example.org", std::nullopt},
      {"http://example.org/%FF.bin", std::nullopt},
      {"http://example.org/..", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const auto& [address, name] : cases) EXPECT_EQ(SafeFileName::OfAddress(address), name) << address;
}
