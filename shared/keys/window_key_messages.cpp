// A window's keyboard messages as the plug-ins' keyboard callback receives them.
#include "shared/keys/window_key_messages.h"

#include <limits>

namespace tarquel::keys {

namespace {

// Yields 0 or 1, the form the message's int32_t flags take.
int32_t Bit(uint32_t bits, int index) { return static_cast<int32_t>((bits >> index) & 1u); }

}  // namespace

KeyMessage DecodeKeyMessage(std::uint64_t wParam, std::int64_t lParam) {
  // A wParam of 0x100000021 clamps to 0xFFFFFFFF, not truncating to 0x21 (Page Up).
  constexpr uint64_t kWidest = std::numeric_limits<uint32_t>::max();
  // Through uint64_t, a sign-extended lParam such as 0xFFFFFFFFC0000001 keeps only its low 32
  // bits, 0xC0000001, so bit 31 still reads as released.
  const auto bits = static_cast<uint32_t>(static_cast<uint64_t>(lParam));
  return KeyMessage{
      .key = static_cast<uint32_t>(wParam > kWidest ? kWidest : wParam),
      .repeats = static_cast<uint16_t>(bits & 0xFFFFu),
      .scanCode = static_cast<uint8_t>((bits >> 16) & 0xFFu),
      .extended = Bit(bits, 24),
      .altHeld = Bit(bits, 29),
      .previouslyDown = Bit(bits, 30),
      .released = Bit(bits, 31),
  };
}

}  // namespace tarquel::keys
