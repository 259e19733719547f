#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Local time as a test needs it, whatever the machine's zone: `zone` (a POSIX TZ value)
// while this lives, the process's own zone back afterwards.
class TimeZoneForTest {
 public:
  explicit TimeZoneForTest(const char* zone) {
    if (const char* before = std::getenv("TZ")) m_before = before;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneForTest() {
    if (m_before)
      setenv("TZ", m_before->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  TimeZoneForTest(const TimeZoneForTest&) = delete;
  TimeZoneForTest& operator=(const TimeZoneForTest&) = delete;

 private:
  std::optional<std::string> m_before;
};

// Three hours east of UTC, with no summer time: 12:00 UTC is 15:00 there.
inline constexpr const char* kThreeHoursEastOfUtc = "XYZ-3";
