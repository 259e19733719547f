#pragma once

#include <optional>

// `quorvane --help` and `quorvane --version`: the usage or the version on standard output,
// and the program ends without a window. Any other first argument is an address, exactly as
// given. Returns the exit status when `argument` asked for one of them (0; 1 when standard
// output could not take it), else nothing. Plain C++, before any of Qt is set up.
std::optional<int> AnswerHelpOrVersion(const char* argument);
