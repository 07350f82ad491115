// tarquel-emulator's window under Wine on a virtual display, tried as a person would.
//
// tarquel-emulator's window, tried as a person would: the Windows build plays both plug-ins under
// Wine on a virtual display, xdotool types as a keyboard would, and the window's own message loop
// hands the keys to the plug-ins. Its trace says what the plug-ins were given and did; its
// picture shows where their texts landed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/live/live_views.h"
#include "emulator/platform/game_session.h"
#include "shared/screen_renderer/screen_picture.h"
#include "tests/support/files.h"
#include "tests/support/png_picture.h"
#include "tests/support/virtual_display.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The trace's lines, without the line ends a Windows program writes (CR LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Polls the trace until `seen` says yes; false when `timeout` passes first.
bool WaitForTrace(const fs::path& trace, const std::function<bool(const std::string&)>& seen,
                  std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (seen(ReadFileBytes(trace))) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

std::function<bool(const std::string&)> Holds(const std::string& text) {
  return [text](const std::string& trace) { return trace.find(text) != std::string::npos; };
}

// The keyboard messages one plug-in was given, as the trace words them, in order.
std::vector<std::string> KeysGivenTo(const std::string& plugin, const std::string& trace) {
  const std::string marker = ", " + plugin + ", while running: key ";
  std::vector<std::string> keys;
  for (const std::string& line : Lines(trace)) {
    const size_t at = line.find(marker);
    if (at != std::string::npos) keys.push_back("key " + line.substr(at + marker.size()));
  }
  return keys;
}

bool Inside(Rect inner, Rect outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Reddish(Rgb c) { return c.r >= 140 && c.g <= 90 && c.b <= 90; }
bool Yellowish(Rgb c) { return c.r >= 140 && c.g >= 110 && c.b <= 100; }

// Where a line lands in the window's screen, in pixels, two more on every side for the glyphs'
// overhang and their edge.
Rect PixelsOf(const screen::ScreenLine& line) {
  const screen::ScreenBox box = *screen::LineBox(line);
  return Rect{static_cast<int>(box.left * emu::kWindowScreenWidth) - 2,
              static_cast<int>(box.top * emu::kWindowScreenHeight) - 2,
              static_cast<int>(box.right * emu::kWindowScreenWidth) + 3,
              static_cast<int>(box.bottom * emu::kWindowScreenHeight) + 3};
}

TEST(LivePlayInAWindowUnderWine, TheWindowsKeysReachThePluginsAndTheirTextsLandWhereTheSettingsSay) {
  const fs::path program = TARQUEL_EMULATOR_WINDOWS_PROGRAM;
  ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the windows preset first";
  const emu::GameFolder folder;
  folder.WriteSettings("Tarquel Clock.ini", "[Settings]\r\nXCoord=30\r\nYCoord=40\r\n");
  const fs::path trace = folder.Path() / "play.trace";

  VirtualDisplay display;
  WineProgram play(display, TARQUEL_WINE_RUN, TARQUEL_DISPLAY_WINEPREFIX, program,
                   {"play", "--game-folder", WindowsPath(folder.Path()), "--trace", WindowsPath(trace)});
  // A new prefix takes about 15 s before the first window shows, a reused one 1-2 s.
  const std::string window = play.WaitForWindow(emu::kWindowTitle, 120s);
  display.Focus(window);
  ASSERT_TRUE(WaitForTrace(trace, Holds("ADD_TEXT_STRING(\"~g~Game Clock: ~y~12:0"), 20s))
      << "the clock never drew the game clock; the trace:\n"
      << ReadFileBytes(trace) << "\n"
      << play.Output();

  // Page Up, pressed and released: the real clock, red and yellow, inside the box where XCoord=30
  // and YCoord=40 put it, and nowhere else on the screen.
  display.KeyDown("Prior");
  display.KeyUp("Prior");
  ASSERT_TRUE(WaitForTrace(trace, Holds("ADD_TEXT_STRING(\"~r~Real Clock: ~y~"), 10s)) << ReadFileBytes(trace);
  std::this_thread::sleep_for(200ms);  // a frame or two for the window to paint it
  const Picture realClock = display.Screenshot(window, folder.Path() / "real clock.png");
  ASSERT_GE(realClock.width, emu::kWindowScreenWidth);
  ASSERT_GE(realClock.height, emu::kWindowScreenHeight);
  const Rect screen{0, 0, emu::kWindowScreenWidth, emu::kWindowScreenHeight};
  const Rect clockBox = PixelsOf(screen::DrawnLine("~r~Real Clock: ~y~00:00", 0.3f, 0, 0.3f, 0.4f));
  EXPECT_TRUE(BoundsOf(realClock, clockBox, Reddish).has_value()) << "no red in " << Show(clockBox);
  EXPECT_TRUE(BoundsOf(realClock, clockBox, Yellowish).has_value()) << "no yellow in " << Show(clockBox);
  const std::optional<Rect> reds = BoundsOf(realClock, screen, Reddish);
  ASSERT_TRUE(reds.has_value());
  EXPECT_TRUE(Inside(*reds, clockBox)) << "red at " << Show(reds) << ", the clock's box is " << Show(clockBox);

  // F12 held for a second, so that the keyboard repeats it, then let go: HaltGlimmer switches
  // once, on the release, and shows OFF at the bottom centre.
  const std::chrono::milliseconds held = display.HoldKey("F12", 1000ms);
  ASSERT_TRUE(WaitForTrace(trace, Holds("ADD_TEXT_STRING(\"HaltGlimmer Mod ~r~OFF\")"), 10s)) << ReadFileBytes(trace);
  std::this_thread::sleep_for(200ms);
  const Picture off = display.Screenshot(window, folder.Path() / "off.png");
  const Rect offBox = PixelsOf(screen::DrawnLine("HaltGlimmer Mod ~r~OFF", 0.5f, 1, 0.5f, 0.94f));
  EXPECT_TRUE(BoundsOf(off, offBox, Reddish).has_value()) << "no red OFF in " << Show(offBox);

  // Alt with a key comes as the system's key messages, with Alt's flag.
  display.KeyDown("Alt_L");
  display.KeyDown("x");
  display.KeyUp("x");
  display.KeyUp("Alt_L");
  ASSERT_TRUE(WaitForTrace(trace, Holds("Tarquel HaltGlimmer, while running: key released: 18"), 10s))
      << ReadFileBytes(trace);

  // Esc ends the program at once. Under Wine, hiding a window waits up to 2 s for a window
  // manager to confirm, and there is none here: a window destroyed before the end took 2 s.
  const auto quit = std::chrono::steady_clock::now();
  display.KeyDown("Escape");
  display.KeyUp("Escape");
  EXPECT_EQ(play.Wait(30s), 0) << "the window did not close with status 0 on Esc; it printed:\n" << play.Output();
  const auto closing = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - quit);
  EXPECT_LT(closing, 1500ms) << "the program ended " << closing.count() << " ms after Esc";

  const std::string traced = ReadFileBytes(trace);
  EXPECT_EQ(Occurrences(traced, "Tarquel HaltGlimmer: scriptWait(200)"), 1u) << "HaltGlimmer must switch exactly once";
  EXPECT_EQ(KeysGivenTo("Tarquel Clock", traced), KeysGivenTo("Tarquel HaltGlimmer", traced))
      << "every key goes to both plug-ins";

  // Each message as the game's script host hands it to the plug-ins. F12 held for `held` repeats
  // 300 ms after it went down, then every 100 ms, each repeat a press with the was-down bit.
  const int mostF12Repeats = static_cast<int>((held.count() - 300) / 100) + 2;
  const struct {
    std::string key;
    int atLeast, atMost;
  } expected[] = {
      {"key pressed: 33, scan 0x49, extended", 1, 1},
      {"key released: 33, scan 0x49, extended", 1, 1},
      {"key pressed: 123, scan 0x58", 1, 1},
      {"key pressed: 123, scan 0x58, held", 3, mostF12Repeats},
      {"key released: 123, scan 0x58", 1, 1},
      {"key pressed: 18, scan 0x38, with Alt", 1, 1},
      {"key pressed: 88, scan 0x2d, with Alt", 1, 1},
      {"key released: 88, scan 0x2d, with Alt", 1, 1},
      // Alt's own release is no longer "with Alt".
      {"key released: 18, scan 0x38", 1, 1},
      {"key pressed: 27, scan 0x1", 1, 1},
  };
  std::vector<std::pair<std::string, int>> runs;
  for (const std::string& key : KeysGivenTo("Tarquel Clock", traced)) {
    if (runs.empty() || runs.back().first != key) runs.emplace_back(key, 0);
    ++runs.back().second;
  }
  std::string given;
  for (const auto& [key, count] : runs) given += "  " + key + " (" + std::to_string(count) + " times)\n";
  ASSERT_EQ(runs.size(), std::size(expected)) << "the plug-ins were given:\n" << given;
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(runs[i].first, expected[i].key) << "message " << i << "; the plug-ins were given:\n" << given;
    EXPECT_GE(runs[i].second, expected[i].atLeast) << expected[i].key;
    EXPECT_LE(runs[i].second, expected[i].atMost) << expected[i].key << " (F12 held " << held.count() << " ms)";
  }
}

}  // namespace
}  // namespace tarquel::test
