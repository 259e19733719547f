#pragma once

#include <cstdint>
#include <string>

#include "core/ByteTotal.h"

// A byte count as the size box shows it: "1 048 576" grouped by three digits
// with single blanks, or "1048576" without grouping.
std::string FormatFileSize(ByteTotal size, bool groupDigits);

// A byte count in binary units, three significant digits where the unit allows:
// "512 B", "1.00 KiB", "4.66 GiB", "16.0 EiB"; past that, still in EiB ("32.0 EiB").
std::string FormatBinaryUnits(ByteTotal size);

// The text of a size in both forms, such as "4.66 GiB (5 000 000 000 bytes)".
// `pattern` may come from a language file and is filled by FillTemplate: the first
// "%s" takes the binary form, the second the byte count as the size box shows it.
std::string FormatSizeInBothUnits(const std::string& pattern, ByteTotal size, bool groupDigits);

// The string ID of that pattern and its built-in text.
inline constexpr std::uint32_t kSizeInBothUnitsId = 7;
inline constexpr const char* kSizeInBothUnitsBuiltIn = "%s (%s байт)";

// How far a folder's walk has come, for the status line: the first "%s" takes the files
// found so far (grouped as the size box groups), the second the bytes added up so far in
// binary units: "Adding up: 1 234 files, 4.66 GiB so far...".
std::string FormatWalkProgress(const std::string& pattern, std::uint64_t files, ByteTotal bytes, bool groupDigits);

// What a folder's total was added up from, for the size box's tip: the first "%s" takes the
// files, the second the folders, each grouped as the size box groups.
std::string FormatFolderCounts(const std::string& pattern, std::uint64_t files, std::uint64_t folders, bool groupDigits);

// The string ID of that pattern and its built-in text.
inline constexpr std::uint32_t kFolderCountsId = 9;
inline constexpr const char* kFolderCountsBuiltIn = "Файлов: %s, папок: %s";
