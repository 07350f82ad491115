// The process's local time zone, set through glibc's TZ.
//
// glibc reads TZ again on tzset; localtime_r does not read it by itself once it has been read.
#include <stdlib.h>
#include <time.h>

#include "tests/support/time_zone.h"

namespace tarquel::test {

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* previous = getenv("TZ")) previous_ = previous;
  setenv("TZ", zone.c_str(), 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_)
    setenv("TZ", previous_->c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace tarquel::test
