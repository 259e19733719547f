#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "query/SizeQueryReport.h"

class LanguageTable;

// A line's text in the language file, and its built-in one.
struct FileFactsTipText {
  std::uint32_t id;
  const char* builtIn;
};
inline constexpr FileFactsTipText kFileNameTip{10, "Имя файла: %s"};
inline constexpr FileFactsTipText kMediaTypeTip{11, "Тип: %s"};
inline constexpr FileFactsTipText kLastModifiedTip{12, "Изменён: %s"};
inline constexpr FileFactsTipText kResumableTip{13, "Докачка поддерживается"};
inline constexpr FileFactsTipText kNotResumableTip{14, "Докачка не поддерживается"};
inline constexpr FileFactsTipText kRedirectedTip{15, "Перенаправлен на: %s"};

// What the server said of the file whose size is shown, a line each, in `texts`' language:
// its name, its media type, when it last changed (in local time, "2024-05-01 14:00"),
// whether a download of it could be resumed and, after a redirect, where it came from.
// A fact the server did not give has no line.
std::vector<std::string> FileFactsTipLines(const AnswerFacts& facts, const LanguageTable& texts);
