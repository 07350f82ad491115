// A window of ours tested as a player uses it, from a Linux test.
//
// A window of ours tested as a player uses it, from a Linux test: an X server of the test's own
// (Xvfb, no window manager) that nothing else draws on, a Windows program run under Wine on it,
// keys typed into its window with xdotool and pictures of the window taken with ImageMagick's
// import. Whatever is started here is ended here, when the test passes, fails or throws.
//
//   VirtualDisplay display;
//   WineProgram program(display, TARQUEL_WINE_RUN, prefix, "tarquel-emulator.exe", {"play"});
//   const std::string window = program.WaitForWindow("Tarquel emulator", std::chrono::seconds(60));
//   display.Focus(window);
//   display.KeyDown("Prior");
//   display.KeyUp("Prior");
//   display.Drag(window, {100, 60}, {300, 200}, 8);
//   const Picture shot = display.Screenshot(window, folder / "window.png");
//   EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << program.Output();
//
// When the harness itself cannot do something (a tool is missing, a window never shows, a key
// cannot be sent) it throws std::runtime_error saying what it ran and what that printed: the
// test fails with that message, and the destructors still end everything.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/png_picture.h"

namespace tarquel::test {

// Xvfb on a display number no other X server holds, 1280x720 in 24-bit colour, with keyboard
// auto-repeat 300 ms after a key goes down and then every 100 ms.
class VirtualDisplay {
 public:
  // Returns once the server accepts clients.
  VirtualDisplay();
  // Stops the server.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", as DISPLAY names it.
  const std::string& Name() const { return name_; }

  // The ids of the windows shown now whose title matches `title` (a regular expression).
  std::vector<std::string> VisibleWindows(const std::string& title) const;
  // Gives `window` the keyboard focus and returns once it has it. There is no window manager to
  // do it, and keys typed before go nowhere.
  void Focus(const std::string& window) const;
  // A key, by its X keysym name ("Prior", "F12", "Alt_L", "x", "Escape"), goes down or up in the
  // window that has the focus, as from a keyboard: the server repeats a key that is held.
  void KeyDown(const std::string& keysym) const;
  void KeyUp(const std::string& keysym) const;
  // Holds the key down for `duration`; returns how long it was really down, at most (from before
  // it went down to after it came up).
  std::chrono::milliseconds HoldKey(const std::string& keysym, std::chrono::milliseconds duration) const;
  // The pointer, at (x, y) of `window`'s client area, pressed with the left button and let go
  // there: WM_LBUTTONDOWN and WM_LBUTTONUP at that point.
  void Click(const std::string& window, int x, int y) const;
  // The left button pressed at `from` in `window`'s client area, the pointer moved to `to` in
  // `steps` even steps with the button held, and let go there: a drag, as a hand makes it.
  void Drag(const std::string& window, std::pair<int, int> from, std::pair<int, int> to, int steps) const;
  // The window's title now.
  std::string Title(const std::string& window) const;
  // A picture of `window` alone, written to `png` and read back: its client area from (0, 0),
  // since there is no frame around it without a window manager.
  Picture Screenshot(const std::string& window, const std::filesystem::path& png) const;

 private:
  // Runs an X client on this display; throws unless it exits with status 0.
  std::string RunClient(const std::vector<std::string>& command) const;
  void SendKey(const char* action, const std::string& keysym) const;
  void MovePointer(const std::string& window, int x, int y) const;

  pid_t server_ = -1;
  int serverOutput_ = -1;
  std::string name_;
};

// A Windows program run under Wine through tools/wine-run with its windows on `display`, in a Wine
// prefix kept for programs with windows: the first run makes it (about 15 s), later runs reuse it
// (1-2 s). A run holds the prefix for itself: its Wine processes belong to its display, so a second
// WineProgram on the same prefix waits until the first has ended. Before the program starts and
// once it has ended, the prefix's wineserver is stopped with every process it runs.
class WineProgram {
 public:
  WineProgram(const VirtualDisplay& display, const std::filesystem::path& wineRun, const std::filesystem::path& prefix,
              const std::filesystem::path& program, const std::vector<std::string>& arguments);
  // Kills the program if it still runs, then stops the prefix's wineserver.
  ~WineProgram();
  WineProgram(const WineProgram&) = delete;
  WineProgram& operator=(const WineProgram&) = delete;

  // The id of the program's window titled `title` (a regular expression) once it shows. Throws,
  // with the program's output, if the program ends first or `timeout` passes.
  std::string WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // The program's exit status once it has ended (128 + the signal if one killed it); nullopt if
  // it still ran after `timeout`, and then it has been killed.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // What the program and Wine printed so far, for failure messages.
  std::string Output() const;

 private:
  void StopPrefix() const;

  const VirtualDisplay& display_;
  std::filesystem::path wineRun_, prefix_;
  int prefixLock_ = -1;
  int output_ = -1;
  pid_t process_ = -1;
  bool reaped_ = false;
  std::optional<int> status_;  // once reaped: nullopt if it had to be killed
};

// A Linux path as Windows programs under Wine name it, on drive Z:.
std::string WindowsPath(const std::filesystem::path& path);

}  // namespace tarquel::test
