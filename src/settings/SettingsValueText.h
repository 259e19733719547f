#pragma once

#include <optional>
#include <string>
#include <string_view>

// How a value and a name are spelled in the settings file: the INI dialect the program's
// earlier versions wrote, so that their files read to the same values and an earlier copy
// reads a new file's ordinary values as this one does.
//
// Values: text in double quotes, backslash escapes (\" \\ \a \b \f \n \r \t \v \' \?, octal
// \NNN and hex \xHHHH, each as many digits as follow, kept to 16 bits; two escaped halves of
// a surrogate pair make one character, a lone half is '?'; any other escape is dropped),
// blanks right after a closing quote skipped, an unquoted comma making a list. Then "@@…"
// is "@…", "@String(…)" and "@ByteArray(…)" are their text. Bytes that are not escaped are
// taken as they are, whatever their encoding.
class SettingsValueText {
 public:
  // The value `raw` (trimmed, without its comment) stands for, or nothing when it is not
  // one text: a list, "@Invalid()", or a value of another type (@Variant, @Rect, ...).
  static std::optional<std::string> Decode(std::string_view raw);
  // `value` spelled so that Decode gives exactly its bytes back: quoted when it holds a
  // comma, ';' or '=' or has blanks at either end; escaped; "@String(…)" when it holds a
  // NUL byte; "@@…" when it starts with '@'. It never holds a line end.
  static std::string Encode(std::string_view value);
  // A group's or a key's name: %XX is the character U+00XX, %UXXXX the character U+XXXX;
  // a '%' that starts neither stays as it is.
  static std::string DecodeName(std::string_view raw);
};
