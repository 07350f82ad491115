// The process's local time zone, set for a test and put back afterwards.
//
// It is the C runtime's own zone that changes: the one a plug-in's local-time conversion follows
// in the same process (glibc's through TZ and tzset on Linux, msvcrt's through its own TZ and
// _tzset on Windows and under Wine). Zones are written as TZ takes them on both: a three-letter
// name and the hours (and minutes) to add to local time to get UTC, "NPT-5:45" for UTC+5:45.
#pragma once

#include <optional>
#include <string>

namespace tarquel::test {

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone);
  // The zone the process had before, or none when TZ was not set.
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace tarquel::test
