#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The number a text of decimal digits stands for. Nothing for an empty text, a sign,
// a blank or any other byte among the digits, or a number beyond 2^64 - 1: the
// servers' numbers and ours are read alike, and none of them is ever cut short.
std::optional<std::uint64_t> ReadDigits(std::string_view text);
