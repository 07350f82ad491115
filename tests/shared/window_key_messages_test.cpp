// A window's keyboard messages decoded into the keyboard callback's arguments.
//
// A window's keyboard messages decoded into the plug-ins' keyboard callback arguments, on the
// values a real window received under Wine and on the edges a window procedure can be handed.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "shared/keys/window_key_messages.h"

namespace tarquel::keys {
namespace {

// Renders every field of a KeyMessage on one line, so that comparing two renderings checks all
// fields at once and a failure prints both in full; int{} makes the scan code print as a number,
// in hex as it stands in lParam.
std::string Show(const KeyMessage& m) {
  std::ostringstream out;
  out << "key " << m.key << ", repeats " << m.repeats << ", scan 0x" << std::hex << int{m.scanCode} << std::dec
      << ", extended " << m.extended << ", alt " << m.altHeld << ", was down " << m.previouslyDown << ", up "
      << m.released;
  return out.str();
}

// lParam is read by the standard key-message layout: for Page Up up, 0xC1490001 gives repeat count
// 0x0001 (bits 0-15), scan code 0x49 (bits 16-23), extended from bit 24, Alt from bit 29,
// previously down from bit 30 and released from bit 31.
TEST(WindowKeyMessages, DecodesWParamAndLParamIntoTheCallbacksArguments) {
  const struct Case {
    const char* what;
    // 64 bits wide like a 64-bit WPARAM, so a code above the callback's 32 bits can be handed in;
    // the last case expects it to come out as 0xFFFFFFFF rather than as its low bits, 0x21.
    uint64_t wParam;
    // Signed and 64 bits wide like a 64-bit LPARAM, so a sign-extended key up and stray upper bits
    // can be fed, and both must leave the low 32 bits' decoding unchanged.
    int64_t lParam;
    // Fields a case leaves out hold KeyMessage's own defaults.
    KeyMessage expected;
  } cases[] = {
      // As measured under Wine with keys from a virtual display.
      {"Page Up down", 33, 0x01490001, {.key = 33, .scanCode = 0x49, .extended = 1}},
      {"Page Up up", 33, 0xC1490001, {.key = 33, .scanCode = 0x49, .extended = 1, .previouslyDown = 1, .released = 1}},
      {"F12 down", 123, 0x00580001, {.key = 123, .scanCode = 0x58}},
      {"F12 held: an auto-repeat", 123, 0x40580001, {.key = 123, .scanCode = 0x58, .previouslyDown = 1}},
      {"F12 up", 123, 0xC0580001, {.key = 123, .scanCode = 0x58, .previouslyDown = 1, .released = 1}},
      {"Alt down, as a system key", 18, 0x20380001, {.key = 18, .scanCode = 0x38, .altHeld = 1}},
      {"X down with Alt", 88, 0x202D0001, {.key = 88, .scanCode = 0x2D, .altHeld = 1}},
      {"X up with Alt",
       88,
       0xE02D0001,
       {.key = 88, .scanCode = 0x2D, .altHeld = 1, .previouslyDown = 1, .released = 1}},
      {"Alt's own release, a plain key up",
       18,
       0xC0380001,
       {.key = 18, .scanCode = 0x38, .previouslyDown = 1, .released = 1}},
      // Edges a window procedure can be handed.
      {"repeats coalesced into one message",
       123,
       0x4058000A,
       {.key = 123, .repeats = 10, .scanCode = 0x58, .previouslyDown = 1}},
      {"the largest repeat count",
       65,
       0x401EFFFF,
       {.key = 65, .repeats = 0xFFFF, .scanCode = 0x1E, .previouslyDown = 1}},
      {"a repeat count of 0", 65, 0x001E0000, {.key = 65, .repeats = 0, .scanCode = 0x1E}},
      {"the largest scan code", 65, 0x00FF0001, {.key = 65, .scanCode = 0xFF}},
      {"bits 25-28 set, which mean nothing", 33, 0x1E490001, {.key = 33, .scanCode = 0x49}},
      {"a key up sign-extended to 64 bits",
       33,
       static_cast<int64_t>(0xFFFF'FFFF'C149'0001ull),
       {.key = 33, .scanCode = 0x49, .extended = 1, .previouslyDown = 1, .released = 1}},
      {"stray upper bits over a key down", 33, 0x7FFF'0000'0149'0001, {.key = 33, .scanCode = 0x49, .extended = 1}},
      {"a code of 255 reaches the callback", 255, 0x00000001, {.key = 255}},
      {"a code above 255 reaches the callback", 300, 0x00000001, {.key = 300}},
      {"the widest code the callback takes", 0xFFFF'FFFF, 0x00000001, {.key = 0xFFFF'FFFF}},
      {"a code wider than the callback's does not wrap onto Page Up",
       0x1'0000'0021,
       0x01490001,
       {.key = 0xFFFF'FFFF, .scanCode = 0x49, .extended = 1}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const KeyMessage decoded = DecodeKeyMessage(c.wParam, c.lParam);
    // Comparing the renderings rather than the structs needs no operator== on KeyMessage and shows
    // every field of both on failure.
    EXPECT_EQ(Show(decoded), Show(c.expected))
        << "case " << i << " (" << c.what << "): wParam 0x" << std::hex << c.wParam << ", lParam 0x" << c.lParam;
  }
}

}  // namespace
}  // namespace tarquel::keys
