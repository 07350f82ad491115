// Tarquel HaltGlimmer's main loop, its switch and the ON or OFF notification.
//
// The feature's on/off switch flips at each release of the hot key, and the ON or OFF message
// shows at the bottom centre of the screen for two seconds after each flip. While the switch is
// on, the stopped-vehicle routine runs once per frame. Its settings: brake_settings.h.
#pragma once

#include <stdint.h>

// The notification: one of the two texts, drawn at scale 0.5, centred on x 0.5, top at y 0.94.
inline constexpr char kOnText[] = "HaltGlimmer Mod ~g~ON";
inline constexpr char kOffText[] = "HaltGlimmer Mod ~r~OFF";
inline constexpr float kNotificationScale = 0.5f;
inline constexpr int32_t kNotificationCentred = 1;
inline constexpr float kNotificationX = 0.5f;
inline constexpr float kNotificationY = 0.94f;

struct BrakeSettings {
  uint32_t toggleKey;  // only 0 to 254 can fire
  int32_t enabled;     // 1 on, 0 off; until the first flip it holds the value read
};

struct NotificationState {
  char message[256];  // the text drawn while a notification is pending, else empty
  uint32_t deadline;  // GetTickCount value at which the message stops; 0 when none is pending
};

// The plug-in's main loop, on the script context; never returns.
void RunBrakeLampLoop();

// The notification for this frame: the message while two seconds have not passed since the
// flip, cleared once they have.
void UpdateNotification();
