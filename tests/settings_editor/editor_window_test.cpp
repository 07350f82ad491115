// Tarquel Settings.exe's window under Wine on a virtual display, used as a player uses it.
//
// Tarquel Settings.exe's window, used as a player uses it: the Windows build runs under Wine on a
// virtual display, xdotool presses keys in its hot-key boxes and drags the clock in its preview, and
// Ctrl+S saves. The files it saves are then read byte for byte, and its picture shows the clock
// where it was dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/screen_renderer/screen_picture.h"
#include "tests/support/files.h"
#include "tests/support/png_picture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/virtual_display.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The player's own files: a comment, a key no plug-in reads, values written their own way
// ("01"), LF line ends in one file and CR LF in the other. Saving may change the values of the
// settings set in the window, and no other byte.
constexpr char kClockBefore[] =
    "; my clock, where I like it\n"
    "[Settings]\n"
    "SwitchClockKey=88\n"
    "Colour=green\n"
    "XCoord=75\n"
    "YCoord=10\n";
constexpr char kClockAfter[] =
    "; my clock, where I like it\n"
    "[Settings]\n"
    "SwitchClockKey=34\n"
    "Colour=green\n"
    "XCoord=25\n"
    "YCoord=50\n";
constexpr char kHaltGlimmerBefore[] =
    "[Settings]\r\n"
    "DisableKey=123\r\n"
    "; on from the start\r\n"
    "EnableAtStart=01\r\n";
constexpr char kHaltGlimmerAfter[] =
    "[Settings]\r\n"
    "DisableKey=121\r\n"
    "; on from the start\r\n"
    "EnableAtStart=01\r\n";

// Where the clock starts (the file's 75 % and 10 %) and where it is dropped (25 % and 50 %).
constexpr float kStartX = 0.75f, kStartY = 0.10f;
constexpr float kDropX = 0.25f, kDropY = 0.50f;

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keys pressed together, down in order and up in the reverse order: {"Alt_L", "x"} is Alt+X.
void Press(const VirtualDisplay& display, const std::vector<std::string>& chord) {
  for (const std::string& key : chord) display.KeyDown(key);
  for (auto key = chord.rbegin(); key != chord.rend(); ++key) display.KeyUp(*key);
}

bool Unsaved(const std::string& title) { return !title.empty() && title.front() == '*'; }

// Polls the window's title until its unsaved mark is as `unsaved` says; the last title seen.
std::string WaitForUnsaved(const VirtualDisplay& display, const std::string& window, bool unsaved) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  for (;;) {
    const std::string title = display.Title(window);
    if (Unsaved(title) == unsaved || std::chrono::steady_clock::now() >= deadline) return title;
    std::this_thread::sleep_for(20ms);
  }
}

bool ScreenBackground(Rgb c) {
  const screen::RgbColour background = screen::ScreenBackgroundRgb();
  return c == Rgb{background.r, background.g, background.b};
}
bool Greenish(Rgb c) { return c.g >= 120 && c.g >= c.r + 40 && c.g >= c.b + 40; }
bool Yellowish(Rgb c) { return c.r >= 140 && c.g >= 110 && c.b <= 100; }

Rect Offset(Rect r, int x, int y) { return {r.left + x, r.top + y, r.right + x, r.bottom + y}; }

bool Inside(Rect inner, Rect outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Where the game clock's line lands in a preview of `width` by `height` pixels, two more on every
// side for the glyphs' overhang and their edge.
Rect ClockPixels(float x, float y, int width, int height) {
  const screen::ScreenBox box = *screen::LineBox(screen::DrawnLine("~g~Game Clock: ~y~07:05", 0.3f, 0, x, y));
  return Rect{static_cast<int>(std::floor(box.left * width)) - 2, static_cast<int>(std::floor(box.top * height)) - 2,
              static_cast<int>(std::ceil(box.right * width)) + 3, static_cast<int>(std::ceil(box.bottom * height)) + 3};
}

TEST(SettingsEditorWindowUnderWine, KeysPressedAndTheClockDraggedAreSavedAndNothingElseOfTheFiles) {
  const fs::path program = TARQUEL_SETTINGS_EDITOR_PROGRAM;
  ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the windows preset first";
  const ScratchFolder game("editor-window");
  const fs::path clockFile = game.Path() / "asi" / "Tarquel Clock.ini";
  const fs::path haltGlimmerFile = game.Path() / "asi" / "Tarquel HaltGlimmer.ini";
  WriteFile(clockFile, kClockBefore);
  WriteFile(haltGlimmerFile, kHaltGlimmerBefore);

  VirtualDisplay display;
  WineProgram editor(display, TARQUEL_WINE_RUN, TARQUEL_DISPLAY_WINEPREFIX, program, {WindowsPath(game.Path())});
  // A new prefix takes about 15 s before the first window shows, a reused one 1-2 s.
  const std::string window = editor.WaitForWindow("Tarquel Settings", 120s);
  display.Focus(window);

  // The clock's hot-key box has the keyboard from the start. Each key pressed in a box is the key
  // the plug-ins would be given; the title's mark says whether the settings differ from the files.
  const struct {
    const char* step;
    std::vector<std::vector<std::string>> chords;
    bool unsaved;
  } steps[] = {
      {"Page Down in the clock's box", {{"Next"}}, true},
      // X's code, as the files hold it already: Alt held for X is no key of its own.
      {"Alt+X in the clock's box", {{"Alt_L", "x"}}, false},
      // Still in the clock's box: Alt+X did not go to X across, whose label's letter it is.
      {"Page Down again in the clock's box", {{"Next"}}, true},
      {"Tab out of the box, then Alt+E to HaltGlimmer's box by its label", {{"Tab"}, {"Alt_L", "e"}}, true},
      // F10 comes as a system key and enters no menu.
      {"F10 in HaltGlimmer's box", {{"F10"}}, true},
      // Shift held for Shift+Tab is no hot key: the file must still get F10's code.
      {"Shift+Tab out of HaltGlimmer's box and Tab back", {{"Shift_L", "Tab"}, {"Tab"}}, true},
  };
  for (const auto& step : steps) {
    for (const auto& chord : step.chords) Press(display, chord);
    const std::string title = WaitForUnsaved(display, window, step.unsaved);
    EXPECT_EQ(Unsaved(title), step.unsaved) << step.step << ": the title is \"" << title << "\"";
  }

  // The preview is the part of the window in the screen's own background colour; the clock is
  // taken a few pixels into its line and dropped with the same hold.
  const Picture before = display.Screenshot(window, game.Path() / "before.png");
  const std::optional<Rect> preview = BoundsOf(before, Rect{0, 0, before.width, before.height}, ScreenBackground);
  ASSERT_TRUE(preview.has_value()) << "no preview in the window";
  const int width = preview->right - preview->left, height = preview->bottom - preview->top;
  const auto at = [&](float x, float y) {
    return std::pair<int, int>{preview->left + static_cast<int>(std::floor(x * width)) + 8,
                               preview->top + static_cast<int>(std::floor(y * height)) + 3};
  };
  display.Drag(window, at(kStartX, kStartY), at(kDropX, kDropY), 6);
  // Saved from a hot-key box, as a player saves right after pressing a key: neither Ctrl nor S is
  // taken for the key.
  Press(display, {"Alt_L", "e"});
  Press(display, {"Control_L", "s"});
  const std::string saved = WaitForUnsaved(display, window, false);
  ASSERT_FALSE(Unsaved(saved)) << "Ctrl+S did not save: the title is \"" << saved << "\"";

  const struct {
    fs::path file;
    std::string expected;
  } files[] = {
      {clockFile, kClockAfter},
      {haltGlimmerFile, kHaltGlimmerAfter},
      {clockFile.string() + ".bak", kClockBefore},
      {haltGlimmerFile.string() + ".bak", kHaltGlimmerBefore},
  };
  for (const auto& file : files) EXPECT_EQ(ReadFileBytes(file.file), file.expected) << file.file;

  // The picture: the clock, green and yellow, where it was dropped, and nowhere else.
  const Picture after = display.Screenshot(window, game.Path() / "after.png");
  const Rect dropped = Offset(ClockPixels(kDropX, kDropY, width, height), preview->left, preview->top);
  EXPECT_TRUE(BoundsOf(after, dropped, Greenish).has_value()) << "no green in " << Show(dropped);
  EXPECT_TRUE(BoundsOf(after, dropped, Yellowish).has_value()) << "no yellow in " << Show(dropped);
  const std::optional<Rect> greens = BoundsOf(after, *preview, Greenish);
  ASSERT_TRUE(greens.has_value());
  const Rect seen = Offset(*greens, preview->left, preview->top);
  EXPECT_TRUE(Inside(seen, dropped)) << "green at " << Show(seen) << ", the dropped clock's box is " << Show(dropped);

  // Nothing is left unsaved, so Esc closes the window without asking.
  Press(display, {"Escape"});
  EXPECT_EQ(editor.Wait(30s), 0) << "the window did not close with status 0 on Esc; it printed:\n" << editor.Output();
}

}  // namespace
}  // namespace tarquel::test
