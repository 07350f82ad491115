// The screens the settings give, for the preview and the picture.
#include "checker/checks.h"

#include <cstdio>
#include <string>
#include <vector>

#include "brake_control/brake_lamp_loop.h"
#include "clock_overlay/clock_loop.h"
#include "shared/keys/key_names.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::check {

using screen::ScreenFrame;

namespace {

// The line is drawn at the position the clock's reading stored, with the same scale and centring
// as CheckClockOnScreen measures, so the preview matches the warning.
screen::ScreenLine ClockLine(const FolderReport& report, const char* label, ClockTime time) {
  return screen::DrawnLine(ClockLineText(label, time.hours, time.minutes), kClockScale, kClockCentred, report.clockX,
                           report.clockY);
}

screen::ScreenLine Notice(const char* text) {
  return screen::DrawnLine(text, kNotificationScale, kNotificationCentred, kNotificationX, kNotificationY);
}

}  // namespace

std::vector<screen::ScreenLine> PreviewScreen(const FolderReport& report, ClockShown clock, NoticeShown notice,
                                              ClockTime gameTime, ClockTime realTime) {
  std::vector<screen::ScreenLine> lines;
  // Both tests compare one value, so at most one clock line is added.
  if (clock == ClockShown::GameClock) lines.push_back(ClockLine(report, kGameClockLabel, gameTime));
  if (clock == ClockShown::RealClock) lines.push_back(ClockLine(report, kRealClockLabel, realTime));
  if (notice != NoticeShown::Nothing) lines.push_back(Notice(notice == NoticeShown::On ? kOnText : kOffText));
  return lines;
}

std::vector<ScreenFrame> PreviewFrames(const FolderReport& report, ClockTime gameTime, ClockTime realTime) {
  auto clockLine = [&](const char* label, ClockTime time) { return ClockLine(report, label, time); };
  // Frames that need the key still appear, labelled as never shown, so the preview always has the
  // same four frames.
  const bool stepping = CanFire(DescribeKey(report.switchClockKey).reach);
  const std::string unreachable = stepping ? "" : " (never shown: the switch key never fires)";
  const bool toggling = CanFire(DescribeKey(report.disableKey).reach);
  return {
      {"Tarquel Clock: game clock", {clockLine(kGameClockLabel, gameTime)}},
      {"Tarquel Clock: real clock" + unreachable, {clockLine(kRealClockLabel, realTime)}},
      {"Tarquel Clock: nothing" + unreachable, {}},
      {toggling ? "Tarquel HaltGlimmer: ON, for 2 s after a press of " + DescribeKey(report.disableKey).name
                : std::string("Tarquel HaltGlimmer: ON (never shown: its key never fires)"),
       {Notice(kOnText)}},
  };
}

}  // namespace tarquel::check
