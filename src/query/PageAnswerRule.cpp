/*
 * Decides whether an HTML answer came where a file was asked for, from the Content-Type's media
 * type and the asked path's last segment.
 */
#include "query/PageAnswerRule.h"

#include <array>

#include "core/AsciiLower.h"
#include "core/TrimBlanks.h"

namespace {

bool IsHtmlMediaType(const std::string& contentType) {
  // Parameters after ';' are dropped and case ignored: "Text/HTML; charset=utf-8" gives
  // "text/html".
  const std::string type = AsciiLower(TrimBlanks(std::string_view(contentType).substr(0, contentType.find(';'))));
  return type == "text/html" || type == "application/xhtml+xml";
}

bool NamesAPage(std::string_view path) {
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is the segment.
  const std::string_view segment = path.substr(path.rfind('/') + 1);
  if (segment.empty()) return true;
  static constexpr std::array<std::string_view, 8> kPageEndings = {".htm", ".html", ".xhtml", ".shtml",
                                                                   ".php", ".asp",  ".aspx",  ".jsp"};
  const std::string lower = AsciiLower(segment);
  for (const std::string_view ending : kPageEndings)
    if (lower.ends_with(ending)) return true;
  return false;
}

}  // namespace

bool IsPageForAFile(std::string_view askedPath, const std::optional<std::string>& contentType) {
  return contentType && IsHtmlMediaType(*contentType) && !NamesAPage(askedPath);
}
