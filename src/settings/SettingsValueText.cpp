/*
 * Turns stored settings values and names into the bytes they stand for, and text back into a
 * stored value. Decode walks the raw value once, tracking quotes, and hands plain bytes and escape
 * results to a UnitSink, which joins surrogate halves into UTF-8. TypedValue then unwraps an
 * "@Type(…)" form from the decoded text. Encode works the other way round: it first picks the '@'
 * wrapping, then quotes and escapes, so that Decode gives the same bytes back. DecodeName shares
 * the UnitSink, so its percent escapes become UTF-8 too.
 */
#include "settings/SettingsValueText.h"

#include <array>
#include <cstdint>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only meant for bytes that IsHexDigit accepts; any other byte lands in the last branch.
unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  return static_cast<unsigned>(c - 'A' + 10);
}

// Picks one to four UTF-8 bytes by the code point's size. UnitSink never passes a lone surrogate
// here, and a joined pair stays at most 0x10FFFF, so the four-byte branch covers the rest.
void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Escapes stand for UTF-16 units, as the files were written from such text: the two halves
// of a pair are joined into one character, and a half alone cannot be spelled in UTF-8.
class UnitSink {
 public:
  explicit UnitSink(std::string& out) : m_out(out) {}
  void Unit(std::uint32_t unit) {
    // Worked pair: a pending 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600, written as four UTF-8 bytes.
    if (m_high != 0 && unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(m_out, 0x10000 + ((m_high - 0xD800) << 10) + (unit - 0xDC00));
      m_high = 0;
      return;
    }
    // Any other unit first settles a pending high half as '?', so a high half followed by a plain
    // character still yields both.
    Flush();
    if (unit >= 0xD800 && unit <= 0xDBFF)
      m_high = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
      m_out += '?';
    else
      AppendUtf8(m_out, unit);
  }
  // A plain byte is copied as it stands, not re-encoded, once any pending half has been settled.
  void Byte(char c) {
    Flush();
    m_out += c;
  }
  void Flush() {
    if (m_high != 0) m_out += '?';
    m_high = 0;
  }

 private:
  std::string& m_out;
  std::uint32_t m_high = 0;  // a first half waiting for its second; 0 for none
};

// The escape that starts at raw[i] (a backslash); returns the index after it.
std::size_t DecodeEscape(std::string_view raw, std::size_t i, UnitSink& sink) {
  if (++i >= raw.size()) return i;  // a backslash at the very end stands for nothing
  const char c = raw[i++];
  // Each named escape gives a single byte through Byte, so it also breaks any pending surrogate
  // pair.
  static constexpr std::array<std::pair<char, char>, 11> kNamed{{{'a', '\a'}, {'b', '\b'}, {'f', '\f'},
                                                                 {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
                                                                 {'v', '\v'}, {'"', '"'}, {'\'', '\''},
                                                                 {'?', '?'}, {'\\', '\\'}}};
  for (const auto& [name, byte] : kNamed)
    if (c == name) {
      sink.Byte(byte);
      return i;
    }
  if (c == 'x') {
    if (i >= raw.size() || !IsHexDigit(raw[i])) return i;  // "\x" alone stands for nothing
    std::uint32_t unit = 0;
    // Every hex digit that follows is consumed, but only the low 16 bits are kept: \x12345 gives
    // 0x2345.
    for (; i < raw.size() && IsHexDigit(raw[i]); ++i) unit = ((unit << 4) | HexValue(raw[i])) & 0xFFFF;
    sink.Unit(unit);
    return i;
  }
  if (c >= '0' && c <= '7') {
    std::uint32_t unit = static_cast<std::uint32_t>(c - '0');
    // Octal works the same way: \101 gives 65 ('A'), and a long run is kept to 16 bits by the
    // mask.
    for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++i)
      unit = ((unit << 3) | static_cast<std::uint32_t>(raw[i] - '0')) & 0xFFFF;
    sink.Unit(unit);
    return i;
  }
  return i;  // an escape of no meaning is dropped with what it escapes
}

// A stored "@Type(...)" value: its text, or nothing for a type that is no text.
std::optional<std::optional<std::string>> TypedValue(const std::string& text) {
  // The result is a nested optional. An outer none means the text is no typed form and stays as it
  // is; an inner none means a typed value that is no text. The "@@" test comes first, so
  // "@@String(x)" is the text "@String(x)".
  if (text.starts_with("@@")) return std::optional<std::string>(text.substr(1));
  if (text == "@Invalid()") return std::optional<std::string>();
  // A type that is not listed, such as "@Foo(x)", or a text without the closing ')', falls through
  // and is kept as ordinary text.
  if (!text.ends_with(')')) return std::nullopt;
  for (const std::string_view type : {"@String(", "@ByteArray("})
    if (text.starts_with(type))
      return std::optional<std::string>(text.substr(type.size(), text.size() - type.size() - 1));
  for (const std::string_view type : {"@Variant(", "@Rect(", "@Size(", "@Point("})
    if (text.starts_with(type)) return std::optional<std::string>();
  return std::nullopt;
}

constexpr char kHexDigits[] = "0123456789abcdef";

// Writes only as many digits as needed: 0x01 becomes \x1, 0x1f becomes \x1f. Encode's afterNumber
// rule keeps a following hex digit from joining the escape.
void AppendHexEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  if (byte >= 16) out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 15];
}

}  // namespace

std::optional<std::string> SettingsValueText::Decode(std::string_view raw) {
  std::string text;
  UnitSink sink(text);
  bool quoted = false;
  // Set only when a quote closes, so blanks after the closing quote are dropped: the raw "a" b
  // reads as "ab".
  bool afterQuote = false;
  for (std::size_t i = 0; i < raw.size();) {
    const char c = raw[i];
    if (c == '"') {
      quoted = !quoted;
      afterQuote = !quoted;
      ++i;
      continue;
    }
    if (afterQuote && IsBlank(c)) {
      ++i;
      continue;
    }
    afterQuote = false;
    if (c == '\\') {
      i = DecodeEscape(raw, i, sink);
    } else if (c == ',' && !quoted) {
      return std::nullopt;  // a list is no text the program can take
    } else {
      sink.Byte(c);
      ++i;
    }
  }
  sink.Flush();
  // Typed forms are matched after unescaping, so a quoted or escaped "@String(…)" is still
  // unwrapped.
  if (const auto typed = TypedValue(text)) return *typed;
  return text;
}

std::string SettingsValueText::Encode(std::string_view value) {
  std::string text;
  // A value holding NUL is wrapped in "@String(…)" instead of being prefixed with '@'. Decode
  // strips the wrapper, so such a value that starts with '@' also comes back unchanged.
  if (value.find('\0') != std::string_view::npos)
    text = "@String(" + std::string(value) + ")";
  else if (value.starts_with('@'))
    text = "@" + std::string(value);
  else
    text = value;

  // By the file rules, an unquoted ',' would make a list and ';' would start a comment. Blanks at
  // either end are quoted because the raw value reaches Decode trimmed.
  const bool quote = text.find_first_of(",;=") != std::string::npos ||
                     (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  std::string out;
  out.reserve(text.size() + 2);
  if (quote) out += '"';
  // After a numeric escape a hex digit would be read as part of it, so it is escaped too.
  bool afterNumber = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    bool number = false;
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      case '\0':
        out += "\\0";
        number = true;
        break;
      default:
        // Example: the bytes NUL, 'a', 'g' become \0\x61g. The 'a' follows a numeric escape and is
        // escaped in turn; 'g' is no hex digit, so it ends the run.
        if (byte < 0x20 || (afterNumber && IsHexDigit(c))) {
          AppendHexEscape(out, byte);
          number = true;
        } else {
          // Bytes at or above 0x80 pass through unescaped, whatever their encoding.
          out += c;
        }
    }
    afterNumber = number;
  }
  if (quote) out += '"';
  return out;
}

// A %XX gives a code point below 0x100, not a raw byte: %E9 becomes the two UTF-8 bytes of U+00E9.
// %U is tried first and needs exactly four hex digits, so "%U1" matches neither form and keeps its
// '%'.
std::string SettingsValueText::DecodeName(std::string_view raw) {
  std::string out;
  const auto hexRun = [&raw](std::size_t from, std::size_t count) {
    // Running past the end means there are too few digits, so the escape is not taken.
    if (from + count > raw.size()) return false;
    for (std::size_t k = from; k < from + count; ++k)
      if (!IsHexDigit(raw[k])) return false;
    return true;
  };
  const auto hexValue = [&raw](std::size_t from, std::size_t count) {
    std::uint32_t value = 0;
    for (std::size_t k = from; k < from + count; ++k) value = (value << 4) | HexValue(raw[k]);
    return value;
  };
  UnitSink sink(out);
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '%' && i + 1 < raw.size() && raw[i + 1] == 'U' && hexRun(i + 2, 4)) {
      sink.Unit(hexValue(i + 2, 4));
      i += 6;
    } else if (raw[i] == '%' && hexRun(i + 1, 2)) {
      sink.Unit(hexValue(i + 1, 2));
      i += 3;
    } else {
      sink.Byte(raw[i++]);
    }
  }
  // A high half still waiting at the end of the name becomes '?'.
  sink.Flush();
  return out;
}
