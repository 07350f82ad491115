// A window's keyboard messages as the plug-ins' keyboard callback receives them.
#pragma once

#include <cstdint>

#include "shared/keys/key_message.h"

namespace tarquel::keys {

// The callback's arguments for one WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP, from the
// message's wParam and lParam as the window procedure gets them (WPARAM and LPARAM of 64-bit
// Windows). wParam is the virtual-key code and reaches the callback as it is, codes of 255 and
// more included (the plug-ins drop those themselves); one that does not fit the callback's 32
// bits becomes 0xFFFFFFFF rather than wrapping onto a real key. lParam's low 32 bits hold the
// rest: repeat count (bits 0-15), scan code (16-23), extended key (24), Alt held (29), down
// before this message (30), up now (31); its upper bits, zero or a sign extension, carry nothing.
KeyMessage DecodeKeyMessage(std::uint64_t wParam, std::int64_t lParam);

}  // namespace tarquel::keys
