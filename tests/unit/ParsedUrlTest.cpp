#include <gtest/gtest.h>

#include "net/ParsedUrl.h"
#include "query/QuerySizeThread.h"

TEST(ParsedUrl, SplitsAddressesIntoTheirParts) {
  struct Case {
    const char* address;
    ServiceType service;
    const char* server;
    const char* path;
    std::uint16_t port;
    const char* user;
    const char* password;
  };
  const Case cases[] = {
      {"http://example.com/a/b.zip", ServiceType::Http, "example.com", "/a/b.zip", 80, "", ""},
      {"HTTP://Example.com", ServiceType::Http, "Example.com", "/", 80, "", ""},
      {"http://example.com:8080/x?y=1#z", ServiceType::Http, "example.com", "/x", 8080, "", ""},
      {"ftp://ftp.example.org/pub/my%20file.iso", ServiceType::Ftp, "ftp.example.org", "/pub/my file.iso", 21, "", ""},
      {"ftp://bob:s%3Acret@127.0.0.1:2121/f", ServiceType::Ftp, "127.0.0.1", "/f", 2121, "bob", "s:cret"},
      {"ftp://[::1]:21/f", ServiceType::Ftp, "[::1]", "/f", 21, "", ""},
      {"https://example.com/", ServiceType::Https, "example.com", "/", 443, "", ""},
      {"gopher://example.com/x", ServiceType::Other, "example.com", "/x", 70, "", ""},
      {"foo://bar/baz", ServiceType::Other, "bar", "/baz", 0, "", ""},
      {"file:@@/oo", ServiceType::Other, "", "/@@/oo", 0, "", ""},
      // libcurl takes ";type=" and all after it off an FTP path; other schemes keep it
      {"ftp://h/pub/f.iso;type=i", ServiceType::Ftp, "h", "/pub/f.iso", 21, "", ""},
      {"ftp://h/pub/f.txt;type=a", ServiceType::Ftp, "h", "/pub/f.txt", 21, "", ""},
      {"ftp://h/pub/;type=d", ServiceType::Ftp, "h", "/pub/", 21, "", ""},
      {"ftp://h/a;type=i/b", ServiceType::Ftp, "h", "/a", 21, "", ""},
      {"ftp://h/a%3Btype=i", ServiceType::Ftp, "h", "/a;type=i", 21, "", ""},  // an encoded ";" is the name's
      {"ftp://h/a;typo=i", ServiceType::Ftp, "h", "/a;typo=i", 21, "", ""},
      {"http://h/a;type=i", ServiceType::Http, "h", "/a;type=i", 80, "", ""},
  };
  for (const auto& c : cases) {
    const auto url = ParsedUrl::Parse(c.address);
    ASSERT_TRUE(url.has_value()) << c.address;
    EXPECT_EQ(url->service, c.service) << c.address;
    EXPECT_EQ(url->server, c.server) << c.address;
    EXPECT_EQ(url->objectPath, c.path) << c.address;
    EXPECT_EQ(url->port, c.port) << c.address;
    EXPECT_EQ(url->userName, c.user) << c.address;
    EXPECT_EQ(url->password, c.password) << c.address;
  }
}

// Anything that could smuggle a protocol line, or that is simply no address.
TEST(ParsedUrl, RefusesWhatIsNoAddress) {
  const std::string addresses[] = {
      "",
      "example.com/file",
      "www.example.com",
      "WWW.example.com",
      "http://",
      "http://exa mple.com/",
      "http://example.com/a b",
      " http://example.com/",
      "http://example.com/\r\nX-Injected: 1",
      "ftp://example.com/a%0D%0ADELE%20a",
      "ftp://example.com/a%0Ab",
      "ftp://example.com/a%00b",
      "ftp://us%0D%0Aer:pw@example.com/a",
      "ftp://user:p%0Aw@example.com/a",
      "ftp://example.com/a%0Ab;type=i",
      "http://a%7fb/",
      "ftp://a%0d%0ab/x",
      std::string("http://example.com/\0x", 21),
      "mailto:someone@example.com",
  };
  for (const auto& address : addresses) EXPECT_FALSE(ParsedUrl::Parse(address).has_value()) << address;
}

// Encoded control bytes matter only where they would be decoded into an FTP
// command; other schemes send their path and login as they were written.
TEST(ParsedUrl, EncodedControlBytesOutsideFtpAreAddresses) {
  struct Case {
    const char* address;
    ServiceType service;
  };
  const Case cases[] = {
      {"http://example.com/a%0Ab", ServiceType::Http},
      {"http://example.com/a%0D%0AX-Injected:%201", ServiceType::Http},
      {"http://us%0Aer:p%00w@example.com/", ServiceType::Http},
      {"https://example.com/a%0A", ServiceType::Https},
      {"gopher://example.com/a%09b", ServiceType::Other},
  };
  for (const auto& c : cases) {
    const auto url = ParsedUrl::Parse(c.address);
    ASSERT_TRUE(url.has_value()) << c.address;
    EXPECT_EQ(url->service, c.service) << c.address;
  }
  EXPECT_EQ(ParsedUrl::Parse("http://example.com/a%0Ab")->objectPath, "/a\nb");
}

TEST(ParsedUrl, OnlyALowerCaseWwwPrefixIsCompleted) {
  EXPECT_EQ(CompleteQueryAddress("www.example.com/f"), "http://www.example.com/f");
  EXPECT_EQ(CompleteQueryAddress("WWW.example.com"), "WWW.example.com");
  EXPECT_EQ(CompleteQueryAddress("wwwexample.com"), "wwwexample.com");
  EXPECT_EQ(CompleteQueryAddress("www"), "www");
  EXPECT_EQ(CompleteQueryAddress(" www.x"), " www.x");
  EXPECT_EQ(CompleteQueryAddress("http://www.x"), "http://www.x");
}
