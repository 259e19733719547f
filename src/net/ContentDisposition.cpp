#include "net/ContentDisposition.h"

#include <curl/curl.h>

#include "core/AsciiLower.h"
#include "core/TrimBlanks.h"
#include "net/SafeFileName.h"

namespace {

// More than any name needs even when every byte is percent-encoded, and far below what
// curl_easy_unescape counts in an int.
constexpr std::size_t kLongestValue = 16 * 1024;

struct FileNameParameters {
  std::optional<std::string> plain;     // filename
  std::optional<std::string> extended;  // filename*
};

void SkipBlanks(std::string_view& rest) {
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
}

// Past the next ';', or to the end.
void SkipPastSemicolon(std::string_view& rest) {
  const auto semicolon = rest.find(';');
  rest.remove_prefix(semicolon == std::string_view::npos ? rest.size() : semicolon + 1);
}

// A quoted string whose opening quote is taken: up to the closing one, a backslash taking
// the byte after it as it is. Nothing when the closing quote never comes.
std::optional<std::string> QuotedString(std::string_view& rest) {
  std::string text;
  while (!rest.empty()) {
    const char c = rest.front();
    rest.remove_prefix(1);
    if (c == '"') return text;
    if (c == '\\' && !rest.empty()) {
      text += rest.front();
      rest.remove_prefix(1);
    } else {
      text += c;
    }
  }
  return std::nullopt;
}

// One `name=value` (or a piece without "=", such as the disposition type, which names
// nothing here), up to and with the ';' after it.
void ReadParameter(std::string_view& rest, FileNameParameters& found) {
  SkipBlanks(rest);
  const auto end = rest.find_first_of("=;");
  if (end == std::string_view::npos || rest[end] == ';') return SkipPastSemicolon(rest);
  const std::string name = AsciiLower(TrimBlanks(rest.substr(0, end)));
  rest.remove_prefix(end + 1);
  SkipBlanks(rest);
  std::optional<std::string> value;
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    value = QuotedString(rest);
  } else {
    value = std::string(TrimBlanks(rest.substr(0, rest.find(';'))));
  }
  SkipPastSemicolon(rest);
  std::optional<std::string>* slot = name == "filename" ? &found.plain : name == "filename*" ? &found.extended : nullptr;
  if (slot && !*slot) *slot = std::move(value);
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string utf8;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | (byte >> 6));
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  int length = 0;
  char* decoded = curl_easy_unescape(nullptr, text.data(), static_cast<int>(text.size()), &length);
  if (!decoded) return std::nullopt;
  std::string value(decoded, static_cast<std::size_t>(length));
  curl_free(decoded);
  return value;
}

// charset'language'percent-encoded-text (RFC 8187); a charset other than the two every
// reader must know gives nothing, as does UTF-8 that is none.
std::optional<std::string> ExtendedValue(std::string_view value) {
  const auto charsetEnd = value.find('\'');
  const auto languageEnd = charsetEnd == std::string_view::npos ? charsetEnd : value.find('\'', charsetEnd + 1);
  if (languageEnd == std::string_view::npos) return std::nullopt;
  const std::string charset = AsciiLower(TrimBlanks(value.substr(0, charsetEnd)));
  const auto decoded = PercentDecoded(value.substr(languageEnd + 1));
  if (!decoded) return std::nullopt;
  if (charset == "utf-8") return SafeFileName::IsUtf8(*decoded) ? decoded : std::nullopt;
  if (charset == "iso-8859-1") return Latin1ToUtf8(*decoded);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ContentDisposition::FileName(std::string_view value) {
  if (value.size() > kLongestValue) return std::nullopt;
  FileNameParameters found;
  while (!value.empty()) ReadParameter(value, found);
  if (found.extended) {
    if (const auto text = ExtendedValue(*found.extended))
      if (auto name = SafeFileName::From(*text)) return name;
  }
  if (!found.plain) return std::nullopt;
  return SafeFileName::From(SafeFileName::IsUtf8(*found.plain) ? *found.plain : Latin1ToUtf8(*found.plain));
}
