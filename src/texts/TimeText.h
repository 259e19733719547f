#pragma once

#include <cstdint>
#include <string>

// A moment (seconds since 1970-01-01 UTC) written by strftime's `format`, in UTC or in the
// user's local time; "" for a moment the C library cannot break down.
std::string UtcTimeText(std::int64_t seconds, const char* format);
std::string LocalTimeText(std::int64_t seconds, const char* format);
