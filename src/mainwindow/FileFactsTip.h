#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "query/SizeQueryReport.h"

class LanguageTable;

// The language file's texts for the lines under a file's size in the size box's tip, and
// their built-in ones.
inline constexpr std::uint32_t kFileNameTipId = 10;
inline constexpr const char* kFileNameTipBuiltIn = "Имя файла: %s";
inline constexpr std::uint32_t kMediaTypeTipId = 11;
inline constexpr const char* kMediaTypeTipBuiltIn = "Тип: %s";
inline constexpr std::uint32_t kLastModifiedTipId = 12;
inline constexpr const char* kLastModifiedTipBuiltIn = "Изменён: %s";
inline constexpr std::uint32_t kResumableTipId = 13;
inline constexpr const char* kResumableTipBuiltIn = "Докачка поддерживается";
inline constexpr std::uint32_t kNotResumableTipId = 14;
inline constexpr const char* kNotResumableTipBuiltIn = "Докачка не поддерживается";
inline constexpr std::uint32_t kRedirectedTipId = 15;
inline constexpr const char* kRedirectedTipBuiltIn = "Перенаправлен на: %s";

// What the server said of the file whose size is shown, a line each, in `texts`' language:
// its name, its media type, when it last changed (in local time, "2024-05-01 14:00"),
// whether a download of it could be resumed and, after a redirect, where it came from.
// A fact the server did not give has no line.
std::vector<std::string> FileFactsTipLines(const AnswerFacts& facts, const LanguageTable& texts);
