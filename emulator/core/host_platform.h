// What the host core asks of the platform it runs on.
//
// The platform's binding (emulator/platform/) implements it and hands it to the host before any
// plug-in loads.
#pragma once

#include <cstdint>
#include <memory>

#include "emulator/core/script_context.h"

namespace tarquel::emu {

class Host;

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // A context of its own for a script entry, not yet started.
  virtual std::unique_ptr<ScriptContext> NewScriptContext(ScriptContext::Entry entry) const = 0;

  // The system's own millisecond tick, for a host that runs in real time: what GetTickCount gives a
  // plug-in on Windows.
  virtual uint32_t SystemTickMs() const = 0;

  // The calendar time (seconds since 1970, UTC) of today at that local time, in the computer's
  // zone: the time a plug-in's local-time conversion turns back into that time of day.
  virtual int64_t TodayAt(int32_t minutesSinceMidnight) const = 0;

  // A settings read as the plug-in asked for it: off Windows from the shared reader over the
  // host's current directory; on Windows from the system's profile functions themselves.
  virtual uint32_t ReadProfileInt(const Host& host, const char* section, const char* key, int32_t defaultValue,
                                  const char* fileName) const = 0;
  virtual uint32_t ReadProfileString(const Host& host, const char* section, const char* key, const char* defaultValue,
                                     char* out, uint32_t size, const char* fileName) const = 0;
};

}  // namespace tarquel::emu
