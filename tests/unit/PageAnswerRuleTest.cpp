#include <gtest/gtest.h>

#include "query/PageAnswerRule.h"

// What counts as a web page sent where a file was asked for: the media type, its case and
// parameters; the address's last segment, its case, and the endings that name a page.
TEST(PageAnswerRule, TellsAPageSentForAFileFromAPageAskedFor) {
  struct Case {
    const char* path;
    std::optional<std::string> contentType;
    bool pageForAFile;
  };
  const Case cases[] = {
      {"/files/setup.iso", "text/html", true},
      {"/files/setup.iso", "text/html; charset=UTF-8", true},
      {"/files/setup.iso", " Text/HTML ;charset=x", true},
      {"/get", "application/xhtml+xml", true},
      {"/files/page.html.iso", "text/html", true},
      {"/files/archive.php.gz", "text/html", true},
      {"/files/setup.iso", "text/plain", false},
      {"/files/setup.iso", "application/octet-stream", false},
      {"/files/setup.iso", "text/htmlx", false},
      {"/files/setup.iso", std::nullopt, false},
      {"/files/setup.iso", "", false},
      {"/", "text/html", false},
      {"/files/", "text/html", false},
      {"/index.htm", "text/html", false},
      {"/index.HTML", "text/html", false},
      {"/a.xhtml", "application/xhtml+xml", false},
      {"/a.shtml", "text/html", false},
      {"/login.php", "text/html", false},
      {"/Default.ASP", "text/html", false},
      {"/Default.aspx", "text/html", false},
      {"/view.jsp", "text/html", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPageForAFile(c.path, c.contentType), c.pageForAFile)
        << c.path << " " << c.contentType.value_or("(none)");
}
