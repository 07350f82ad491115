// The host's settings reads, each recorded as the calling plug-in's.
#include "emulator/core/host.h"
#include "emulator/core/host_platform.h"
#include "emulator/core/host_plugin.h"

namespace tarquel::emu {

// The platform does the read first, so the event records the very value the plug-in gets back; it
// is charged to Caller(), and null texts are recorded as empty.
uint32_t Host::ProfileInt(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
  const uint32_t result = Platform().ReadProfileInt(*this, section, key, defaultValue, fileName);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ProfileInt, Caller());
    event.section = section != nullptr ? section : "";
    event.key = key != nullptr ? key : "";
    event.fileName = fileName != nullptr ? fileName : "";
    event.defaultInt = defaultValue;
    event.resultInt = result;
    Record(std::move(event));
  }
  return result;
}

uint32_t Host::ProfileString(const char* section, const char* key, const char* defaultValue, char* out, uint32_t size,
                             const char* fileName) {
  const uint32_t result = Platform().ReadProfileString(*this, section, key, defaultValue, out, size, fileName);
  if (Recording()) {
    HostEvent event = NewEvent(EventKind::ProfileString, Caller());
    event.section = section != nullptr ? section : "";
    event.key = key != nullptr ? key : "";
    event.fileName = fileName != nullptr ? fileName : "";
    event.defaultText = defaultValue != nullptr ? defaultValue : "";
    // The result is taken as the length of the text in `out`, so the recorded text is its first
    // `result` characters; with no buffer or a zero size, `out` is never read.
    event.resultText = out != nullptr && size > 0 ? std::string(out, result) : "";
    Record(std::move(event));
  }
  return result;
}

}  // namespace tarquel::emu
