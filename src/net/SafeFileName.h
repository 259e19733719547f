#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A file name a server or an address gives, made fit to be shown and saved under: a name,
// never a path. What a server sends is anyone's text, so it is taken apart here once, for
// every program.
class SafeFileName {
 public:
  // The longest name kept, in bytes: what most file systems allow.
  static constexpr std::size_t kLongestName = 255;

  // `name` as UTF-8 text: only what follows its last "/" or "\", without control
  // characters (C0, DEL, C1) and the characters that break a line or turn its direction,
  // without blanks at either end, cut to kLongestName bytes on a character's boundary.
  // Nothing when that leaves "", "." or "..", or when `name` is no UTF-8.
  static std::optional<std::string> From(std::string_view name);

  // The last segment of an address's path, percent-decoded (for FTP without ";type="), made
  // safe as From does. Nothing for an address curl cannot read or one ending in "/".
  static std::optional<std::string> OfAddress(const std::string& address);

  // Whether `text` is UTF-8: no stray or missing continuation byte, no overlong form, no
  // surrogate, nothing past U+10FFFF.
  static bool IsUtf8(std::string_view text);
};
