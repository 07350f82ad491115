// One keyboard message as the keyboard callback receives it, and a key typed as two of them.
//
// One keyboard message as the host hands it to every registered keyboard callback: the callback's
// arguments, in its order.
#pragma once

#include <cstdint>

namespace tarquel::keys {

struct KeyMessage {
  uint32_t key = 0;  // virtual-key code
  uint16_t repeats = 1;
  uint8_t scanCode = 0;
  int32_t extended = 0;
  int32_t altHeld = 0;
  int32_t previouslyDown = 0;  // the key was down before this message
  int32_t released = 0;        // the key is up now
};

// A key going down (first press, not a repeat).
inline KeyMessage KeyPress(uint32_t key) { return KeyMessage{.key = key}; }
// A key coming up after being held.
inline KeyMessage KeyRelease(uint32_t key) { return KeyMessage{.key = key, .previouslyDown = 1, .released = 1}; }

// A key typed on a standard US PC keyboard: its press and its release, each with the scan code
// and extended flag the keyboard sends with the key (StandardScanCode; none for a key it lacks),
// Alt held with it or not.
struct KeyTap {
  KeyMessage press, release;
};
KeyTap TypedKey(uint32_t key, bool altHeld = false);

}  // namespace tarquel::keys
