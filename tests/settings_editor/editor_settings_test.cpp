// The settings editor's values: what it takes, how it moves the clock, and what saving writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "settings_editor/editor_settings.h"
#include "tests/support/files.h"
#include "tests/support/scratch_folder.h"

namespace tarquel::test {
namespace {

using editor::Axis;

// Each hot-key code is taken exactly when CanStoreHotKey returns no problem: keyboard codes such
// as Page Up, F10, Alt and X are taken, while mouse buttons and codes from 255 up are refused.
TEST(EditorSettingsTest, TakesOnlyHotKeysThePluginsCanHear) {
  const struct {
    uint32_t code;
    bool taken;
  } cases[] = {
      {33, true},    // Page Up
      {121, true},   // F10, which comes as a system key
      {18, true},    // Alt itself
      {88, true},    // X, as Alt+X gives it
      {1, false},    // the left mouse button
      {4, false},    // the middle one
      {255, false},  // past what the plug-ins track
      {300, false},
  };
  for (const auto& c : cases) {
    const Problem problem = editor::CanStoreHotKey(c.code);
    // On a mismatch the message prints the refusal text, or "taken" when there was none, so a
    // wrong verdict shows its reason.
    EXPECT_EQ(!problem.has_value(), c.taken) << "code " << c.code << ": " << problem.value_or("taken");
  }
  // A refusal names the button and explains that the plug-ins only hear the keyboard.
  EXPECT_EQ(editor::CanStoreHotKey(1).value_or(""),
            "Left mouse button is a mouse button: the plug-ins hear only the keyboard, so it would never fire");
}

TEST(EditorSettingsTest, TakesAPercentageFrom0To100WithAPoint) {
  const struct {
    const char* text;
    const char* problem;  // nullptr: taken
  } cases[] = {
      {"89", nullptr},
      {"12.5", nullptr},
      {"0", nullptr},
      {"100", nullptr},
      {"99.999", nullptr},
      {"100.1", "\"100.1\" is off the screen: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
      {"12,5",
       "\"12,5\" is not a number: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5, with a "
       "point"},
      {"", "X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
      {"-1", "\"-1\" is not a number: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
      {"12.", "\"12.\" is not a number: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
      {".5", "\".5\" is not a number: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
      {"1.2345", "\"1.2345\" is finer than the screen shows: three decimals at most"},
      {"ten", "\"ten\" is not a number: X, across the screen, is a percentage from 0 to 100, such as 89 or 12.5"},
  };
  // Each text must be refused with its exact message or taken. Commas, signs, a bare leading or
  // trailing point and words all count as "not a number", "100.1" is off the screen, and a fourth
  // decimal is finer than allowed.
  for (const auto& c : cases) {
    const Problem problem = editor::CheckPercentText(c.text, Axis::X);
    EXPECT_EQ(problem, c.problem ? Problem(c.problem) : std::nullopt) << "\"" << c.text << "\"";
  }
  // The axis only changes the message's wording, so an empty Y names "down the screen" where X
  // names "across".
  EXPECT_EQ(editor::CheckPercentText("", Axis::Y).value_or(""),
            "Y, down the screen, is a percentage from 0 to 100, such as 89 or 12.5");
}

TEST(EditorSettingsTest, MovesTheClockByTenthsOfAPercentWithinTheScreen) {
  const struct {
    const char* from;
    int tenths;
    const char* to;
  } nudges[] = {
      {"89", 1, "89.1"},  {"89.1", -1, "89"},  {"0", -1, "0"},       {"0.05", -1, "0"},
      {"100", 10, "100"}, {"99.5", 10, "100"}, {"12.5", 10, "13.5"}, {"7", -10, "6"},
  };
  // A nudge adds tenths and then clamps to the screen: "0.05" moved by -1 gives -0.05, which
  // becomes "0", and "99.5" moved by 10 gives 100.5, which becomes "100". The result is written
  // with no trailing zeros, so "7" moved by -10 gives "6".
  for (const auto& n : nudges)
    EXPECT_EQ(editor::NudgedPercent(n.from, n.tenths), n.to) << n.from << " moved by " << n.tenths << " tenths";

  const struct {
    double at, size;
    const char* percent;
  } points[] = {{320, 640, "50"}, {0, 640, "0"}, {641, 640, "100"}, {-5, 640, "0"}, {1, 640, "0.2"}, {1, 0, "0"}};
  // PercentAt divides the position by the size and clamps: 1 of 640 is 0.15625 %, shown as "0.2";
  // 641 of 640 gives "100"; -5 gives "0"; and a size of 0 gives "0" instead of a division by zero.
  for (const auto& p : points) EXPECT_EQ(editor::PercentAt(p.at, p.size), p.percent) << p.at << " of " << p.size;
}

// Saving writes only what the player changed, each in its own file.
TEST(EditorSettingsTest, WritesOnlyTheSettingsThatChanged) {
  const editor::SettingsValues read{33, "89", "1", 123, 1};
  editor::SettingsValues wanted = read;
  // When nothing differs from what was read, there are no changes.
  EXPECT_THAT(editor::ClockChanges(read, wanted), ::testing::IsEmpty());
  wanted.yCoord = "12.5";
  wanted.switchClockKey = 34;
  const std::vector<profile::SettingValue> clock = editor::ClockChanges(read, wanted);
  ASSERT_EQ(clock.size(), 2u);
  // SwitchClockKey comes before YCoord even though YCoord was changed first, so the order of the
  // list does not follow the order of the assignments.
  EXPECT_EQ(clock[0].key + "=" + clock[0].value, "SwitchClockKey=34");
  EXPECT_EQ(clock[1].key + "=" + clock[1].value, "YCoord=12.5");
  EXPECT_EQ(clock[1].section, "Settings");
  // Changes to clock settings never spill into the HaltGlimmer list.
  EXPECT_THAT(editor::HaltGlimmerChanges(read, wanted), ::testing::IsEmpty());
  wanted.enableAtStart = 0;
  const std::vector<profile::SettingValue> haltGlimmer = editor::HaltGlimmerChanges(read, wanted);
  ASSERT_EQ(haltGlimmer.size(), 1u);
  EXPECT_EQ(haltGlimmer[0].key + "=" + haltGlimmer[0].value, "EnableAtStart=0");
}

// What the plug-ins read, back as the editor shows it: the place as the shortest percentage that
// reads back as the very same float.
TEST(EditorSettingsTest, ShowsWhatThePluginsReadAsTheyReadIt) {
  check::FolderReport report;
  report.switchClockKey = 36;
  report.clockX = 0.125f;
  report.clockY = 0.01f;
  report.disableKey = 121;
  report.enableAtStart = 7;
  // 0.125f reads back as "12.5" and 0.01f as "1", the shortest percentage that turns back into the
  // same float.
  EXPECT_EQ(editor::ValuesRead(report), (editor::SettingsValues{36, "12.5", "1", 121, 7}));
}

// The files as saving would leave them, for the checker to look at before anything is saved.
TEST(EditorSettingsTest, PendingFilesHoldTheChangesWrittenIntoTheFilesAsTheyAre) {
  const ScratchFolder folder("tarquel-editor-pending");
  const std::string clock = "; mine\n[Settings]\nSwitchClockKey=33\n";
  std::filesystem::create_directories(folder.Path() / "asi");
  std::ofstream(folder.Path() / editor::kClockFile, std::ios::binary) << clock;
  const editor::SettingsValues read{33, "89", "1", 123, 1};
  editor::SettingsValues wanted = read;
  wanted.switchClockKey = 34;
  wanted.enableAtStart = 0;
  const check::PendingSettings pending = editor::PendingFiles(folder.Path(), read, wanted);
  ASSERT_EQ(pending.size(), 2u);
  // The existing file keeps its comment line and LF endings; only the changed value is replaced.
  EXPECT_EQ(pending.at(editor::kClockFile), "; mine\n[Settings]\nSwitchClockKey=34\n");
  // HaltGlimmer's file does not exist in the folder, so its pending text is built new with CR LF
  // endings.
  EXPECT_EQ(pending.at(editor::kHaltGlimmerFile), "[Settings]\r\nEnableAtStart=0\r\n") << "a file made anew";
  EXPECT_EQ(ReadFileBytes(folder.Path() / editor::kClockFile), clock) << "nothing is written before saving";
}

}  // namespace
}  // namespace tarquel::test
