// Key names, and what a keyboard sends with a virtual-key code.
//
// What a keyboard sends with a virtual-key code: the standard set 1 scan code and the extended
// flag, for the keys of an ordinary keyboard, and nothing for the rest.
#include "shared/keys/key_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace tarquel::keys {
namespace {

std::string Show(const std::optional<ScanCode>& scan) {
  if (!scan) return "nothing";
  char text[32];
  std::snprintf(text, sizeof text, "0x%02X%s", scan->code, scan->extended ? ", extended" : "");
  return text;
}

struct Case {
  std::string key;
  uint32_t virtualKey;
  std::optional<ScanCode> expected;
};

const std::vector<Case> kCases{
    {"Page Up", 0x21, ScanCode{0x49, true}},
    {"Page Down", 0x22, ScanCode{0x51, true}},
    {"End", 0x23, ScanCode{0x4F, true}},
    {"Home", 0x24, ScanCode{0x47, true}},
    {"Left arrow", 0x25, ScanCode{0x4B, true}},
    {"Up arrow", 0x26, ScanCode{0x48, true}},
    {"Right arrow", 0x27, ScanCode{0x4D, true}},
    {"Down arrow", 0x28, ScanCode{0x50, true}},
    {"Insert", 0x2D, ScanCode{0x52, true}},
    {"Delete", 0x2E, ScanCode{0x53, true}},
    {"F1", 0x70, ScanCode{0x3B, false}},
    {"F10", 0x79, ScanCode{0x44, false}},
    {"F11", 0x7A, ScanCode{0x57, false}},
    {"F12", 0x7B, ScanCode{0x58, false}},
    {"Enter", 0x0D, ScanCode{0x1C, false}},
    {"Esc", 0x1B, ScanCode{0x01, false}},
    {"Space", 0x20, ScanCode{0x39, false}},
    {"Tab", 0x09, ScanCode{0x0F, false}},
    {"Backspace", 0x08, ScanCode{0x0E, false}},
    {"1", 0x31, ScanCode{0x02, false}},
    {"9", 0x39, ScanCode{0x0A, false}},
    {"0", 0x30, ScanCode{0x0B, false}},
    {"A", 0x41, ScanCode{0x1E, false}},
    {"L", 0x4C, ScanCode{0x26, false}},
    {"M", 0x4D, ScanCode{0x32, false}},
    {"P", 0x50, ScanCode{0x19, false}},
    {"Q", 0x51, ScanCode{0x10, false}},
    {"Z", 0x5A, ScanCode{0x2C, false}},
    {";", 0xBA, ScanCode{0x27, false}},
    {"=", 0xBB, ScanCode{0x0D, false}},
    {",", 0xBC, ScanCode{0x33, false}},
    {"-", 0xBD, ScanCode{0x0C, false}},
    {".", 0xBE, ScanCode{0x34, false}},
    {"/", 0xBF, ScanCode{0x35, false}},
    {"`", 0xC0, ScanCode{0x29, false}},
    {"[", 0xDB, ScanCode{0x1A, false}},
    {"\\", 0xDC, ScanCode{0x2B, false}},
    {"]", 0xDD, ScanCode{0x1B, false}},
    {"'", 0xDE, ScanCode{0x28, false}},
    {"Left Shift", 0xA0, ScanCode{0x2A, false}},
    {"Right Shift", 0xA1, ScanCode{0x36, false}},
    {"Right Ctrl", 0xA3, ScanCode{0x1D, true}},
    {"Right Alt", 0xA5, ScanCode{0x38, true}},
    // The keypad's 9 and / share codes with Page Up and the / key; the flag tells them apart.
    {"Numpad 9", 0x69, ScanCode{0x49, false}},
    {"Numpad /", 0x6F, ScanCode{0x35, true}},
    // No single code, or no key of an ordinary keyboard.
    {"Left mouse button", 0x01, std::nullopt},
    {"unassigned 7", 0x07, std::nullopt},
    {"Pause", 0x13, std::nullopt},
    {"Print Screen", 0x2C, std::nullopt},
    {"Num Lock", 0x90, std::nullopt},
    {"F13", 0x7C, std::nullopt},
    {"Volume Mute", 0xAD, std::nullopt},
    {"code 255", 255, std::nullopt},
    {"code 300", 300, std::nullopt},
};

TEST(StandardScanCode, Table) {
  for (const Case& c : kCases) {
    const std::optional<ScanCode> got = StandardScanCode(c.virtualKey);
    EXPECT_EQ(got, c.expected) << c.key << " (" << c.virtualKey << "): expected " << Show(c.expected) << ", got "
                               << Show(got);
  }
}

// A scenario names a key; the key message carries its code and what the keyboard sends.
TEST(StandardScanCode, FollowsKeyNames) {
  EXPECT_EQ(StandardScanCode(KeyCodeByName("PageUp").value()), (ScanCode{0x49, true}));
  EXPECT_EQ(StandardScanCode(KeyCodeByName("F12").value()), (ScanCode{0x58, false}));
  EXPECT_EQ(StandardScanCode(KeyCodeByName("x").value()), (ScanCode{0x2D, false}));
}

// Every code with a scan code is a key of an ordinary keyboard, and each key sends its own code:
// only Shift, Ctrl and Alt share theirs with their left keys.
TEST(StandardScanCode, OnlyKeysOfAnOrdinaryKeyboardAndEachItsOwn) {
  const std::map<uint32_t, uint32_t> sameKey{{0x10, 0xA0}, {0x11, 0xA2}, {0x12, 0xA4}};
  std::map<std::pair<int, bool>, uint32_t> seen;
  int count = 0;
  for (uint32_t code = 0; code < 256; ++code) {
    const std::optional<ScanCode> scan = StandardScanCode(code);
    if (!scan) continue;
    ++count;
    const KeyInfo key = DescribeKey(code);
    EXPECT_EQ(key.reach, KeyReach::Keyboard) << key.name << " (" << code << ") has a scan code, " << Show(scan);
    EXPECT_NE(scan->code, 0) << key.name;
    const auto [at, fresh] = seen.emplace(std::pair{static_cast<int>(scan->code), scan->extended}, code);
    if (fresh) continue;
    const auto alias = sameKey.find(code);
    const bool shared = alias != sameKey.end() ? alias->second == at->second
                                               : sameKey.count(at->second) > 0 && sameKey.at(at->second) == code;
    EXPECT_TRUE(shared) << key.name << " (" << code << ") and " << DescribeKey(at->second).name << " (" << at->second
                        << ") both send " << Show(scan);
  }
  // 26 letters, 10 digits, 12 function keys, 11 punctuation keys and "<>", 10 editing and arrow
  // keys, 5 more of the main block (Backspace, Tab, Enter, Esc, Space), 9 modifiers, Caps Lock,
  // Scroll Lock, 3 Windows and Menu keys, 15 keypad keys.
  EXPECT_EQ(count, 26 + 10 + 12 + 12 + 10 + 5 + 9 + 2 + 3 + 15);
}

#if defined(_WIN32)
// The system's own table for the US layout gives the same codes, where it has one, and marks as
// extended only keys the table marks so. (Wine's table leaves the E0 off the ten editing and arrow
// keys, which Windows and the keyboard give them; the table above holds those.)
TEST(StandardScanCode, AgreesWithTheSystemsUsLayout) {
  HKL us = LoadKeyboardLayoutA("00000409", 0);
  ASSERT_NE(us, nullptr);
  if (MapVirtualKeyExA('A', MAPVK_VK_TO_VSC, us) == 0) GTEST_SKIP() << "this system maps no keys";
  for (uint32_t code = 0; code < 256; ++code) {
    const std::optional<ScanCode> scan = StandardScanCode(code);
    if (!scan) continue;
    const UINT system = MapVirtualKeyExA(code, 4 /* MAPVK_VK_TO_VSC_EX */, us);
    char given[16];
    std::snprintf(given, sizeof given, "0x%04X", system);
    const std::string what = DescribeKey(code).name + " (" + std::to_string(code) + "): the system gives " + given +
                             ", the table " + Show(scan);
    EXPECT_EQ(scan->code, system & 0xFF) << what;
    if ((system & 0xFF00) == 0xE000) {
      EXPECT_TRUE(scan->extended) << what;
    }
  }
}
#endif

}  // namespace
}  // namespace tarquel::keys
