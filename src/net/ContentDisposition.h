#pragma once

#include <optional>
#include <string>
#include <string_view>

// The file name a Content-Disposition header gives (RFC 6266), as a browser would save
// the download under.
class ContentDisposition {
 public:
  // From the header's value: "filename*" (RFC 8187: UTF-8 or ISO-8859-1, percent-encoded,
  // with an optional language) when it gives a name, else "filename" (a token, or a quoted
  // string with its backslash escapes; bytes that are no UTF-8 are read as ISO-8859-1, the
  // header's old charset), either made safe by SafeFileName::From. Parameter names count
  // in any case and any order; of one named twice, the first. Nothing when neither gives a
  // name.
  static std::optional<std::string> FileName(std::string_view value);
};
