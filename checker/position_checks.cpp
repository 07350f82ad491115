// The clock's position as the plug-in reads it, and whether its line fits on the screen.
#include "checker/checks.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "clock_overlay/clock_loop.h"
#include "clock_overlay/clock_settings.h"
#include "clock_overlay/locale_free_number.h"
#include "shared/screen_renderer/screen_picture.h"

namespace tarquel::check {

// Where the number parsed so far stops at a comma followed by a digit, this returns it rewritten
// with a point. For example, "12,5abc" with length 2 gives "12.5". A length of 0 means nothing was
// parsed, and a comma with no digit after it gives nullopt.
std::optional<std::string> PointedDecimal(const std::string& read, size_t length) {
  if (length == 0 || length + 1 >= read.size() || read[length] != ',' ||
      !std::isdigit(static_cast<unsigned char>(read[length + 1])))
    return std::nullopt;
  size_t decimals = length + 1;
  while (decimals < read.size() && std::isdigit(static_cast<unsigned char>(read[decimals]))) ++decimals;
  return read.substr(0, length) + "." + read.substr(length + 1, decimals - length - 1);
}

PositionReading ReadPositionKey(const FileView& view, const char* name, double defaultPercent, const char* edge,
                                const char* dimension, PluginReport& report) {
  // The value comes from the plug-in's own text reader and conversion. ParseDecimalPrefix serves
  // only to report how many characters were taken as the number.
  const ClockPositionText text = ReadClockPositionText(name, defaultPercent);
  const float fraction = ClockPositionFromText(text.text);
  size_t length = 0;
  const double percent = ParseDecimalPrefix(text.text, &length);
  SettingReading reading;
  reading.name = name;
  reading.value = NumberText(percent) + " %";
  reading.details.push_back(std::isfinite(fraction) ? std::string(edge) + " edge at " + FractionText(fraction) +
                                                          " of the screen's " + dimension
                                                    : std::string("no place on the screen"));
  const bool present = KeyPresent(view.file, view.section, name);
  // An absent key is reported with its default source and gives no warning. Its empty `written`
  // lets CheckClockOnScreen name the default instead.
  if (!present) {
    reading.source = DefaultSource(view, name);
    report.readings.push_back(reading);
    return {fraction, "", false};
  }
  const std::string raw = ReadValue(view.file, view.section, name);
  const std::string written = std::string(name) + "=" + Shown(raw);
  const std::string read(text.text);
  // Three cases are handled: an empty value, text with no number at its start, and a number
  // possibly followed by ignored text or cut short by the plug-in's reader.
  if (raw.empty()) {
    reading.source = "empty, read as 0";
    report.warnings.push_back({"empty value", written + " is empty and reads as 0 %, against the " + edge +
                                                  " edge of the screen; to get the default (" +
                                                  NumberText(defaultPercent) + " %), delete the line"});
  } else if (length == 0) {
    reading.source = "not a number, read as 0";
    report.warnings.push_back(
        {"not a number", written + " is not a number and reads as 0 %, against the " + edge + " edge of the screen"});
  } else {
    std::string ignored;
    // For example, "30%" parses with length 2, so "%" is reported as ignored.
    if (length < read.size()) ignored = QuotedShown(read.substr(length)) + " ignored";
    // A raw value longer than what the plug-in's reader returned has been cut to that reader's
    // length.
    if (raw.size() > read.size())
      ignored += (ignored.empty() ? "" : ", ") + std::string("cut to its first ") + std::to_string(read.size()) +
                 " characters";
    reading.source = ignored.empty() ? "as written" : "read partly: " + ignored;
    if (const std::optional<std::string> pointed = PointedDecimal(read, length)) {
      report.warnings.push_back({"decimal comma", written + " reads as " + NumberText(percent) +
                                                      " %: only a point separates decimals, whatever "
                                                      "the computer's regional settings; write " +
                                                      Shown(*pointed)});
    }
  }
  // Only a non-finite value or one outside 0 to 100 sets `warned`. Empty and non-numeric values
  // read as 0, which is on the screen.
  const bool warned = !std::isfinite(percent) || !std::isfinite(fraction) || percent < 0 || percent > 100;
  // The non-finite case must come first: a NaN fails both `< 0` and `> 100`, so without this
  // branch it would get no warning.
  if (!std::isfinite(percent) || !std::isfinite(fraction)) {
    report.warnings.push_back(
        {"not a finite number", written + " reads as " + NumberText(percent) +
                                    ", which is no place on the screen: the game shows the clock at an "
                                    "undefined place or not at all"});
  } else if (percent < 0 || percent > 100) {
    report.warnings.push_back({"off the screen", written + " puts the clock's " + edge + " edge at " +
                                                     NumberText(percent) + " % of the screen's " + dimension +
                                                     ", off the screen: 0 to 100 % is on it"});
  }
  report.readings.push_back(reading);
  return {fraction, written, warned};
}

// Whether the clock's line lies wholly on the screen, by the box the pictures draw it in; either
// clock's, whichever is wider, at any time (the font's digits are all as wide). Each position is
// on the screen here: a line past the right or bottom edge is cut by the game.
std::string ClockLineText(const char* label, int hours, int minutes) {
  // snprintf truncates a longer line to 127 characters and keeps the terminator. A negative result
  // means the formatting failed, and the bare label is used instead.
  char text[128];
  const int length = std::snprintf(text, sizeof text, kClockLineFormat, label, hours, minutes);
  return length < 0 ? std::string(label) : std::string(text);
}

void CheckClockOnScreen(const PositionReading& x, const PositionReading& y, PluginReport& report) {
  std::optional<screen::ScreenBox> widest;
  // Both labels are drawn at 00:00. Since the font's digits are all as wide, the time does not
  // change the width, and the line ending furthest right is kept.
  for (const char* label : {kGameClockLabel, kRealClockLabel}) {
    const std::optional<screen::ScreenBox> box = screen::LineBox(
        screen::DrawnLine(ClockLineText(label, 0, 0), kClockScale, kClockCentred, x.fraction, y.fraction));
    if (box && (!widest || box->right > widest->right)) widest = box;
  }
  // No box at all means there is nothing to measure and no warning.
  if (!widest) return;
  // Boxes are in fractions of the screen, so 1 is the right or bottom edge.
  const bool pastRight = widest->right > 1, pastBottom = widest->bottom > 1;
  if (!pastRight && !pastBottom) return;
  auto named = [](const PositionReading& position, const char* name, double defaultPercent) {
    return position.written.empty() ? std::string(name) + "'s default, " + NumberText(defaultPercent) + " %,"
                                    : position.written;
  };
  std::string causes;
  if (pastRight) causes = named(x, kXCoordName, kXCoordDefaultPercent);
  if (pastBottom) causes += (causes.empty() ? "" : " and ") + named(y, kYCoordName, kYCoordDefaultPercent);
  // Rounds to one decimal of a percent; for example, 0.8437 shows as 84.4.
  auto percent = [](double fraction) { return NumberText(std::round(fraction * 1000) / 10); };
  std::string keep;
  // This is the largest whole percent that keeps the line's width on the screen. For example, a
  // width of 0.23 gives floor(77) = 77.
  if (pastRight)
    keep = std::string(kXCoordName) + " at most " + NumberText(std::floor((1 - (widest->right - widest->left)) * 100));
  if (pastBottom)
    keep += (keep.empty() ? "" : " and ") + std::string(kYCoordName) + " at most " +
            NumberText(std::floor((1 - (widest->bottom - widest->top)) * 100));
  // The line shows partly only if its top-left corner is still on the screen; otherwise all of it
  // is cut.
  const bool shows = widest->left < 1 && widest->top < 1;
  report.warnings.push_back({shows ? "partly off the screen" : "off the screen",
                             causes + (pastRight && pastBottom ? " put" : " puts") + " the clock's line " +
                                 (shows ? "partly" : "wholly") + " off the screen: it covers " + percent(widest->left) +
                                 " to " + percent(widest->right) + " % across, " + percent(widest->top) + " to " +
                                 percent(widest->bottom) + " % down, and the game cuts " +
                                 (shows ? "what lies" : "all that lies") + " past the " +
                                 (pastRight && pastBottom ? "right and bottom edges"
                                  : pastRight             ? "right edge"
                                                          : "bottom edge") +
                                 "; " + keep + " keep" + (pastRight && pastBottom ? "" : "s") +
                                 " it whole (measured with the checker's font; the game's is a little different)"});
}

}  // namespace tarquel::check
