// What the key window shows and logs, shared by the Windows program and the Linux test that
// drives it: the test finds the window by its title and the painted box by its colour.
#pragma once

namespace tarquel::key_window {

inline constexpr char kTitle[] = "Tarquel Key Window";
inline constexpr int kClientWidth = 320, kClientHeight = 200;

struct Colour {
  int red, green, blue;
};
inline constexpr Colour kBackground = {0x10, 0x18, 0x40};
inline constexpr Colour kBoxColour = {0xE0, 0x90, 0x20};

// The painted box in client coordinates, right and bottom exclusive.
inline constexpr int kBoxLeft = 40, kBoxTop = 30, kBoxRight = 200, kBoxBottom = 130;

// Each key message is logged as one line:
//   WM_KEYDOWN key=33 repeats=1 scan=0x49 extended=1 alt=0 was_down=0 up=0
// with the callback's arguments as the message decodes into them.

}  // namespace tarquel::key_window
