// A key typed on a standard US PC keyboard, as the keyboard callback receives it.
#include "shared/keys/key_message.h"

#include <optional>

#include "shared/keys/key_names.h"

namespace tarquel::keys {

KeyTap TypedKey(uint32_t key, bool altHeld) {
  KeyMessage press{.key = key, .altHeld = altHeld ? 1 : 0};
  if (const std::optional<ScanCode> scan = StandardScanCode(key)) {
    press.scanCode = scan->code;
    press.extended = scan->extended ? 1 : 0;
  }
  KeyMessage release = press;
  release.previouslyDown = 1;
  release.released = 1;
  return {press, release};
}

}  // namespace tarquel::keys
