// Windows virtual-key codes as a player knows them, and what a keyboard sends with each.
//
// Windows virtual-key codes as a player knows them, whether pressing anything can make the
// plug-ins see a code, and what a keyboard sends with it. The settings checker names hot keys
// with these; the emulator reads key names in its scenarios and shows them in its live view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarquel::keys {

enum class KeyReach {
  Keyboard,     // a key of an ordinary keyboard
  UncommonKey,  // a key only some keyboards have (F13 and up, media keys, IME keys, ...)
  MouseButton,  // a mouse button: the plug-ins hear only the keyboard, so it never fires
  NoKey,        // a code no key sends (unassigned or reserved), so it never fires
  OutOfTable,   // 255 or more: the plug-ins track codes 0 to 254 only, so it never fires
};

// Whether a code's name is its own, one that several codes share, or none at all.
enum class KeyNaming {
  Own,     // "Page Up": this code's alone, so a player may name the key by it
  Shared,  // "OEM key": the same for a range of codes
  None,    // "code 300": the number, for a code no key has
};

struct KeyInfo {
  std::string name;  // "Page Up", "F12", "A", "OEM key"; "code 300" for one without a name
  KeyReach reach = KeyReach::NoKey;
  KeyNaming naming = KeyNaming::None;
};

KeyInfo DescribeKey(uint32_t code);

// Whether a press of this code can ever reach a plug-in's release test.
bool CanFire(KeyReach reach);

// The code of a key written by its name instead of its number ("PageUp", "page up", "F12",
// "Esc", "a"), if the text names one; case, spaces, '-' and '_' do not matter.
std::optional<uint32_t> KeyCodeByName(const std::string& text);

// What a keyboard sends with a key, besides its virtual-key code: the key's make code in the
// standard PC scan code set 1, and whether it is an extended key (one whose code comes after an
// E0 prefix: Windows' KF_EXTENDED, the host's keyboard callback's `extended`).
struct ScanCode {
  uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const ScanCode&, const ScanCode&) = default;
};

// The scan code of the key a standard US PC keyboard sends a virtual-key code with: the letters,
// the digits, F1 to F12, the arrows, Insert, Delete, Home, End, Page Up, Page Down, Enter (the
// main one; the keypad's sends the same code, extended), Esc, Space, Tab, Backspace, the US
// punctuation keys and the European keyboards' "<>" key, Shift, Ctrl and Alt (the codes for
// either key as the left one), Caps Lock, Scroll Lock, the Windows and Menu keys, and the numeric
// keypad with Num Lock on. For example Page Up (33): 0x49, extended; F12 (123): 0x58; the keypad's
// 9 (105): 0x49, not extended. Nothing for other codes: mouse buttons, codes no key sends, keys
// only some keyboards have, and the keys whose press is not one code: Pause and Ctrl+Break (an E1
// sequence), Print Screen (E0 2A E0 37), and Num Lock (45, which Windows reports as extended
// though the keyboard sends it without E0).
std::optional<ScanCode> StandardScanCode(uint32_t virtualKey);

}  // namespace tarquel::keys
