#pragma once

#include <string>
#include <string_view>

// The text with A to Z made a to z and every other byte as it was: for the names protocols
// compare regardless of case (schemes, hosts, media types, month names), whatever the locale.
std::string AsciiLower(std::string_view text);
