#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Cookies as curl's cookie engine takes them (CURLOPT_COOKIELIST): Netscape cookie-file
// lines, each naming the host and path it is for. The engine, not this, decides what a
// request sends.
class CookieLines {
 public:
  // The most of a cookie file that is read: browsers' exports of a whole profile stay
  // well below it.
  static constexpr std::size_t kLargestFile = 1024 * 1024;

  // Whether a --cookie value is cookies rather than a file's name: a name holds no "=".
  static bool IsInline(std::string_view value) { return value.find('=') != std::string_view::npos; }
  // The cookie lines of a Netscape cookie file (seven fields a line, split by tabs; comments
  // and blank lines left out; "#HttpOnly_" lines are cookies).
  static std::vector<std::string> FromFile(std::string_view bytes);
  // Reads the cookie file at `path` into `lines`; what keeps it from being read, if
  // anything ("not a regular file", ...), for a line that names the file.
  static std::optional<std::string> ReadFile(const std::string& path, std::vector<std::string>& lines);
  // Cookies given as "NAME=VALUE; NAME=VALUE", each for `host` alone (no other host, not
  // even one below it) and every path on it, until the run ends. A part without a name is
  // left out.
  static std::vector<std::string> ForHost(std::string_view cookies, std::string_view host);
  // Whether inline cookies can stand in a cookie line: no tab and no line break.
  static bool FitsALine(std::string_view cookies) { return cookies.find_first_of("\t\r\n") == std::string_view::npos; }
};
