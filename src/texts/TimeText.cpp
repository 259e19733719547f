/*
 * Both public functions share one helper, passing either the reentrant gmtime_r or localtime_r to
 * break the moment into calendar parts.
 */
#include "texts/TimeText.h"

#include <ctime>

namespace {

using BreakDown = std::tm* (*)(const std::time_t*, std::tm*);

std::string TimeText(std::int64_t seconds, const char* format, BreakDown breakDown) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  char text[64];
  // strftime returns 0 when the result does not fit the 64-byte buffer or is empty, and either
  // case also gives "".
  if (!breakDown(&time, &parts) || std::strftime(text, sizeof text, format, &parts) == 0) return {};
  return text;
}

}  // namespace

std::string UtcTimeText(std::int64_t seconds, const char* format) { return TimeText(seconds, format, gmtime_r); }

std::string LocalTimeText(std::int64_t seconds, const char* format) { return TimeText(seconds, format, localtime_r); }
