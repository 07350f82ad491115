// Keys typed into a real window of ours: the Windows key window runs under Wine on a virtual
// display, xdotool types as a keyboard would, and the window's own message loop decodes each key
// message into the keyboard callback's arguments and logs them. The log must show what the game's
// script host would hand the plug-ins, and the window's picture what it painted.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/key_window/key_window.h"
#include "tests/support/files.h"
#include "tests/support/png_picture.h"
#include "tests/support/virtual_display.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;
namespace kw = key_window;
using namespace std::chrono_literals;

// A folder of the test's own for the log and the screenshot.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "tarquel-key-window-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The log's lines, without the line ends a Windows program writes (CR LF).
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Polls the log until its last line is `line`: the window's loop has handled every key before.
bool WaitForLastLine(const fs::path& log, const std::string& line, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::vector<std::string> lines = Lines(ReadFileBytes(log));
    if (!lines.empty() && lines.back() == line) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Runs of equal lines: a held key's repeats are one run.
struct LineRun {
  std::string line;
  int count = 0;
};

std::vector<LineRun> Runs(const std::vector<std::string>& lines) {
  std::vector<LineRun> runs;
  for (const std::string& line : lines) {
    if (runs.empty() || runs.back().line != line) runs.push_back({line, 0});
    ++runs.back().count;
  }
  return runs;
}

Rgb ToRgb(kw::Colour c) { return {c.red, c.green, c.blue}; }

TEST(KeyWindowUnderWine, ItsMessageLoopDecodesRealKeysAndItPaintsWhereItSays) {
  const fs::path program = TARQUEL_KEY_WINDOW_PROGRAM;
  ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the windows preset first";
  ScratchFolder folder;
  const fs::path log = folder.Path() / "keys.log";

  VirtualDisplay display;
  WineProgram keyWindow(display, TARQUEL_WINE_RUN, TARQUEL_DISPLAY_WINEPREFIX, program, {WindowsPath(log)});
  // A new prefix takes about 15 s before the first window shows, a reused one 1-2 s.
  const std::string window = keyWindow.WaitForWindow(kw::kTitle, 120s);
  display.Focus(window);

  display.KeyDown("Prior");
  display.KeyUp("Prior");
  const std::chrono::milliseconds f12Held = display.HoldKey("F12", 1000ms);
  display.KeyDown("Alt_L");
  display.KeyDown("x");
  display.KeyUp("x");
  display.KeyUp("Alt_L");

  const std::string altUp = "WM_KEYUP key=18 repeats=1 scan=0x38 extended=0 alt=0 was_down=1 up=1";
  EXPECT_TRUE(WaitForLastLine(log, altUp, 10s)) << "the window never logged Alt's release; its log:\n"
                                                << ReadFileBytes(log) << "\nthe program printed:\n"
                                                << keyWindow.Output();

  // The picture, after the loop has been through every key: the box where it was painted.
  const Picture shot = display.Screenshot(window, folder.Path() / "window.png");
  EXPECT_EQ(shot.width, kw::kClientWidth);
  EXPECT_EQ(shot.height, kw::kClientHeight);
  const Rect whole{0, 0, shot.width, shot.height};
  const Rgb box = ToRgb(kw::kBoxColour), background = ToRgb(kw::kBackground);
  EXPECT_EQ(Show(BoundsOf(shot, whole, [&](Rgb c) { return c == box; })),
            Show(Rect{kw::kBoxLeft, kw::kBoxTop, kw::kBoxRight, kw::kBoxBottom}))
      << "where the box's colour " << Show(box) << " lies";
  EXPECT_EQ(Show(BoundsOf(shot, whole, [&](Rgb c) { return c != box && c != background; })), Show(std::nullopt))
      << "pixels of neither the box's colour nor the background's " << Show(background);

  display.KeyDown("Escape");
  display.KeyUp("Escape");
  EXPECT_EQ(keyWindow.Wait(30s), 0) << "the window did not close with status 0 on Esc; it printed:\n"
                                         << keyWindow.Output();

  // Each message as the script host hands it to the plug-ins. The F12 held for `f12Held` repeats
  // 300 ms after it went down, then every 100 ms, each repeat a down with the was-down bit.
  const int mostF12Repeats = static_cast<int>((f12Held.count() - 300) / 100) + 2;
  const struct {
    std::string line;
    int atLeast, atMost;
  } expected[] = {
      {"WM_KEYDOWN key=33 repeats=1 scan=0x49 extended=1 alt=0 was_down=0 up=0", 1, 1},
      {"WM_KEYUP key=33 repeats=1 scan=0x49 extended=1 alt=0 was_down=1 up=1", 1, 1},
      {"WM_KEYDOWN key=123 repeats=1 scan=0x58 extended=0 alt=0 was_down=0 up=0", 1, 1},
      {"WM_KEYDOWN key=123 repeats=1 scan=0x58 extended=0 alt=0 was_down=1 up=0", 3, mostF12Repeats},
      {"WM_KEYUP key=123 repeats=1 scan=0x58 extended=0 alt=0 was_down=1 up=1", 1, 1},
      {"WM_SYSKEYDOWN key=18 repeats=1 scan=0x38 extended=0 alt=1 was_down=0 up=0", 1, 1},
      {"WM_SYSKEYDOWN key=88 repeats=1 scan=0x2D extended=0 alt=1 was_down=0 up=0", 1, 1},
      {"WM_SYSKEYUP key=88 repeats=1 scan=0x2D extended=0 alt=1 was_down=1 up=1", 1, 1},
      // Alt's own release is no longer "with Alt".
      {altUp, 1, 1},
      {"WM_KEYDOWN key=27 repeats=1 scan=0x01 extended=0 alt=0 was_down=0 up=0", 1, 1},
  };
  const std::string logged = ReadFileBytes(log);
  const std::vector<LineRun> runs = Runs(Lines(logged));
  ASSERT_EQ(runs.size(), std::size(expected)) << "the window logged:\n" << logged;
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(runs[i].line, expected[i].line) << "message " << i << "; the window logged:\n" << logged;
    EXPECT_GE(runs[i].count, expected[i].atLeast) << "times of message " << i << ": " << expected[i].line;
    EXPECT_LE(runs[i].count, expected[i].atMost) << "times of message " << i << ": " << expected[i].line
                                                 << " (F12 held " << f12Held.count() << " ms)";
  }
}

}  // namespace
}  // namespace tarquel::test
