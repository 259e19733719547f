// A Retry-After comes from whatever server the user names and becomes a wait; it must
// be a wait the clocks can hold (none past the ceiling, none below zero), read alike
// against any clock from the first to the last moment it can tell, never shorter
// against an earlier clock, and seconds are always a wait, however many.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/TrimBlanks.h"
#include "net/HttpFile.h"

namespace {

using Clock = std::chrono::system_clock;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

bool OnlyDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  const Clock::time_point clocks[] = {Clock::time_point::min(), Clock::now(), Clock::time_point::max()};
  std::optional<std::chrono::seconds> earlier;
  for (const auto now : clocks) {
    const auto wait = HttpFile::ParseRetryAfter(value, now);
    if (now != clocks[0] && earlier.has_value() != wait.has_value()) Fail("read as a wait against one clock only");
    if (wait && (*wait < std::chrono::seconds(0) || *wait > HttpFile::kRetryAfterCeiling)) Fail("a wait out of range");
    if (wait && now != clocks[0] && *wait > *earlier) Fail("a later clock gives a longer wait");
    earlier = wait;
  }
  if (OnlyDigits(TrimBlanks(value)) && !earlier) Fail("seconds read as no header");
  return 0;
}
