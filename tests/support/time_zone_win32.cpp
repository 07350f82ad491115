// The process's local time zone, set through msvcrt's TZ.
//
// msvcrt keeps its zone apart from the system's: _putenv changes msvcrt's TZ, and _tzset makes
// msvcrt read it again. The plug-ins import the same msvcrt.dll as this program, so the zone set
// here is theirs too. "TZ=" takes the variable away, and msvcrt goes back to the system's zone.
#include <stdlib.h>
#include <time.h>

#include "tests/support/time_zone.h"

namespace tarquel::test {

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* previous = getenv("TZ")) previous_ = previous;
  _putenv(("TZ=" + zone).c_str());
  _tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  _putenv(("TZ=" + previous_.value_or("")).c_str());
  _tzset();
}

}  // namespace tarquel::test
