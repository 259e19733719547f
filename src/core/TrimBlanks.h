#pragma once

#include <string_view>

// The text without the spaces, tabs and line ends around it: what header values,
// server replies and configuration lines may carry beside their content.
std::string_view TrimBlanks(std::string_view text);
