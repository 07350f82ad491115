// How Tarquel HaltGlimmer reads its settings file.
#include "brake_control/brake_settings.h"

#include "common/platform.h"

// Returned without a range check, so a value of 255 or more reaches the loop as read and never
// fires.
uint32_t ReadDisableKey() {
  return GetPrivateProfileIntA(kHaltGlimmerSettingsSection, kDisableKeyName, static_cast<INT>(kDisableKeyDefault),
                               kHaltGlimmerSettingsFile);
}

// The value is not limited to 0 or 1 here.
int32_t ReadEnableAtStart() {
  return static_cast<int32_t>(GetPrivateProfileIntA(kHaltGlimmerSettingsSection, kEnableAtStartName,
                                                    kEnableAtStartDefault, kHaltGlimmerSettingsFile));
}
