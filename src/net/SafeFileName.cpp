#include "net/SafeFileName.h"

#include "net/ParsedUrl.h"

namespace {

struct Character {
  char32_t code;
  std::size_t bytes;
};

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that begins at `at`, or nothing when the bytes there are no UTF-8.
std::optional<Character> CharacterAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return Character{lead, 1};
  std::size_t bytes = 0;
  char32_t code = 0;
  char32_t least = 0;  // below it the form is overlong
  if ((lead & 0xE0) == 0xC0) {
    bytes = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    bytes = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    bytes = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < bytes) return std::nullopt;
  for (std::size_t i = 1; i < bytes; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (!IsContinuation(byte)) return std::nullopt;
    code = (code << 6) | (byte & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Character{code, bytes};
}

// Control characters, and those that end a line or turn the direction of what follows
// (a name could otherwise show as "exe.txt" and be "txt.exe").
bool IsLeftOut(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string WithoutEndBlanks(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// At most `longest` bytes, never half a character: a continuation byte is never the first
// one left out.
std::string CutToCharacter(std::string text, std::size_t longest) {
  if (text.size() <= longest) return text;
  std::size_t end = longest;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  text.resize(end);
  return text;
}

}  // namespace

bool SafeFileName::IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto character = CharacterAt(text, at);
    if (!character) return false;
    at += character->bytes;
  }
  return true;
}

std::optional<std::string> SafeFileName::From(std::string_view name) {
  if (!IsUtf8(name)) return std::nullopt;
  const auto separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  std::string kept;
  for (std::size_t at = 0; at < name.size();) {
    const auto character = CharacterAt(name, at);
    if (!IsLeftOut(character->code)) kept.append(name.substr(at, character->bytes));
    at += character->bytes;
  }
  kept = WithoutEndBlanks(CutToCharacter(WithoutEndBlanks(std::move(kept)), kLongestName));
  if (kept.empty() || kept == "." || kept == "..") return std::nullopt;
  return kept;
}

std::optional<std::string> SafeFileName::OfAddress(const std::string& address) {
  const auto url = ParsedUrl::Parse(address);
  if (!url) return std::nullopt;
  return From(url->objectPath);
}
