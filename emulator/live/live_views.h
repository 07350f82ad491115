// The views of live play: a window on Windows, the terminal elsewhere.
//
// Each build shows the one its platform has, and says so of the other: the Windows build a window,
// the Linux build the terminal.
#pragma once

#include <ostream>

#include "emulator/live/live_play.h"

namespace tarquel::emu {

// The window's client area: the game screen, 16:9, at its top-left, and the panel beside it, which
// needs more height than the screen when both plug-ins draw; the whole fits a 1280x720 display.
inline constexpr int kWindowScreenWidth = 960;
inline constexpr int kWindowScreenHeight = 540;
inline constexpr int kWindowPanelWidth = 320;
inline constexpr int kWindowHeight = 600;
inline constexpr char kWindowTitle[] = "Tarquel emulator";

// Each plays until the player quits and returns the exit status: 0, or 2 (with why on `problems`)
// when this build or this place cannot show that view.
int PlayInTerminal(LivePlay& play, std::ostream& problems);
int PlayInWindow(LivePlay& play, std::ostream& problems);
// The window on Windows, the terminal elsewhere.
int PlayInDefaultView(LivePlay& play, std::ostream& problems);

// From another thread, when the process must end at once while the view's own thread is stuck in
// a plug-in: the terminal put back as it was before the view took it. A window goes with the
// process.
void AbandonView();

}  // namespace tarquel::emu
