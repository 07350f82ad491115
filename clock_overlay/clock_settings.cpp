// How Tarquel Clock reads its settings file.
#include "clock_overlay/clock_settings.h"

#include "clock_overlay/locale_free_number.h"
#include "common/platform.h"

// A negative number in the file comes back wrapped to a large unsigned code.
uint32_t ReadSwitchClockKey() {
  return GetPrivateProfileIntA(kClockSettingsSection, kSwitchClockKeyName, static_cast<INT>(kSwitchClockKeyDefault),
                               kClockSettingsFile);
}

ClockPositionText ReadClockPositionText(const char* key, double defaultPercent) {
  char defaultText[64];
  FormatDecimalF(defaultText, sizeof defaultText, defaultPercent);
  ClockPositionText value = {""};
  // A missing key yields the default text, so both go through the same parse.
  GetPrivateProfileStringA(kClockSettingsSection, key, defaultText, value.text, sizeof value.text, kClockSettingsFile);
  return value;
}

// For example, "12.5" parses to 12.5 and becomes about 0.125 of the screen.
float ClockPositionFromText(const char* text) { return static_cast<float>(ParseDecimalAtof(text)) * 0.01f; }
