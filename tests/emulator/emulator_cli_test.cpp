// tarquel-emulator as a program, on both builds.
//
// tarquel-emulator as a program, on both builds: what it says to a wrong command line or an
// unusable file, in words, with exit status 2; that a plug-in breaking the host's rules or showing
// nothing fails the run; and that both builds play the shipped scenarios as their transcripts say.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "emulator/platform/game_session.h"
#include "tests/support/files.h"
#include "tests/support/program_run.h"
#include "tests/support/shipped_scenarios.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kSource(TARQUEL_SOURCE_DIR);
const fs::path kWindowsBuild(TARQUEL_WINDOWS_BUILD_DIR);

// A Linux path as Windows programs under Wine name it, on drive Z:.
std::string WindowsPath(const fs::path& path) { return "Z:" + fs::absolute(path).string(); }

// A folder to run the program in, with a scenario or two.
class EmulatorProgramTest : public ::testing::Test {
 protected:
  const fs::path& Folder() const { return folder_.Path(); }
  fs::path WriteScenario(const std::string& name, const std::string& text) const {
    const fs::path path = Folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  ProgramRun Run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const {
    return RunProgram(TARQUEL_EMULATOR_PROGRAM, args, Folder(), "", environment);
  }
  // The Windows build under Wine, its console's CR LF line endings read as LF.
  ProgramRun RunWindows(const std::vector<std::string>& args, const std::vector<std::string>& environment = {}) const {
    ProgramRun run = RunProgram(TARQUEL_EMULATOR_WINDOWS_PROGRAM, args, Folder(), TARQUEL_WINE_RUN, environment);
    for (std::string* text : {&run.out, &run.err})
      for (size_t at; (at = text->find("\r\n")) != std::string::npos;) text->erase(at, 1);
    return run;
  }

 private:
  emu::GameFolder folder_;
};

TEST_F(EmulatorProgramTest, HelpSaysWhatItDoesAndHowToCallIt) {
  const ProgramRun run = Run({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(
      run.out,
      HasSubstr("tarquel-emulator run SCENARIO [--game-folder DIR] [--real-clock HH:MM] [--trace] [PLUGIN...]"));
  EXPECT_THAT(run.out, HasSubstr("tarquel-emulator play [--game-folder DIR] [--real-clock HH:MM] [--terminal] [--trace "
                                 "FILE]\n                       [PLUGIN...]"));
  EXPECT_THAT(run.out, HasSubstr("A terminal reports key presses only"));
  EXPECT_THAT(run.out, HasSubstr("tarquel-emulator --help | --version"));
  EXPECT_EQ(run.err, "");
}

// Both builds name the release they belong to, the version in CMakeLists.txt, and do nothing else.
TEST_F(EmulatorProgramTest, VersionIsTheReleasesOnBothBuilds) {
  const ProgramRun runs[] = {Run({"--version"}), RunWindows({"--version"}),
                             Run({"run", "missing.scenario", "--version"})};
  for (const ProgramRun& run : runs) {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "tarquel-emulator " TARQUEL_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(EmulatorProgramTest, WhatCannotBeUsedIsToldInWordsWithStatus2) {
  const std::string good = WriteScenario("good.scenario", "load Tarquel Clock\nrun 1s\n").string();
  const std::string bad = WriteScenario("bad.scenario", "load Tarquel Clock\nat 2s tap PgDnUp\n").string();
  const std::string asi = (kWindowsBuild / "clock_overlay/Tarquel Clock.asi").string();
  const std::string utf16 = WriteScenario("utf16.scenario", std::string("\xFF\xFEl\0o\0a\0d\0", 10)).string();
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "tarquel-emulator: say what to do: run or play"},
      {{"jump"}, "tarquel-emulator: no command \"jump\""},
      {{"run"}, "tarquel-emulator: run needs a scenario file"},
      {{"run", good, "--loud"}, "tarquel-emulator: no option --loud for run"},
      {{"play", "--trace"}, "tarquel-emulator: --trace needs a file to write to"},
      {{"run", good, "--game-folder"}, "tarquel-emulator: --game-folder needs a folder"},
      {{"run", "missing.scenario"}, "tarquel-emulator: cannot read the scenario file missing.scenario\n"},
      {{"run", bad}, bad + ":2: \"PgDnUp\" is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)\n"},
      {{"run", utf16}, utf16 + ":1: the file is UTF-16 text; save it as UTF-8 (or ASCII) and play it again\n"},
      {{"run", Folder().string()}, "tarquel-emulator: " + Folder().string() + " is a folder, not a scenario file\n"},
      {{"run", good, "--real-clock"}, "tarquel-emulator: --real-clock needs a time of day, such as 23:58\n"},
      {{"run", good, "--real-clock", "24:00"},
       "tarquel-emulator: --real-clock 24:00 is not a time of day from 00:00 to 23:59\n"},
      {{"play", "--real-clock", "noon"},
       "tarquel-emulator: --real-clock noon is not a time of day from 00:00 to 23:59\n"},
      {{"run", good, TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN, TARQUEL_CLOCK_PLUGIN},
       "tarquel-emulator: the plug-in Tarquel Clock is named twice on the command line; a game loads each plug-in "
       "once\n"},
      {{"run", good, "--game-folder", "no such folder"},
       "tarquel-emulator: the game folder no such folder is not a folder that exists\n"},
      {{"run", good, "Nowhere.so"}, "tarquel-emulator: cannot load Nowhere.so: not found\n"},
      {{"run", good, "."}, "tarquel-emulator: cannot load .: a folder, not a plug-in file\n"},
      {{"run", good, good}, "tarquel-emulator: cannot load " + good + ": not a plug-in built for Linux"},
      {{"run", good, asi},
       "tarquel-emulator: cannot load " + asi +
           ": a Windows file: the Linux emulator loads the plug-ins' Linux builds (.so); the Windows emulator "
           "loads .asi files, under Wine too\n"},
      {{"play", TARQUEL_CLOCK_PLUGIN, "Nowhere.so"}, "tarquel-emulator: cannot load Nowhere.so: not found\n"},
      {{"play", "--terminal"},
       "tarquel-emulator: play needs a terminal it can draw in (its input and output a terminal, TERM set); run "
       "plays a scenario without one\n"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += " " + arg;
    SCOPED_TRACE("tarquel-emulator" + line);
    const ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, StartsWith(c.says));
    EXPECT_EQ(run.out, "") << "nothing may have run";
  }
}

TEST_F(EmulatorProgramTest, TheWindowsBuildSaysWhatAFileIsInWords) {
  const std::string good = WriteScenario("good.scenario", "load Tarquel Clock\nrun 1s\n").string();
  const struct {
    std::string plugin;
    std::string says;
  } cases[] = {
      {"Nowhere.asi", "Nowhere.asi: not found"},
      {TARQUEL_CLOCK_PLUGIN, "a Linux library, not a 64-bit Windows DLL: the Linux emulator loads it"},
      {good, "not a 64-bit Windows DLL"},
      {(kWindowsBuild / "bin/tarquel-emulator.exe").string(), "a Windows program, not a DLL"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plugin);
    const ProgramRun run = RunWindows({"run", "good.scenario", WindowsPath(c.plugin)});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_THAT(run.err, HasSubstr(c.says));
  }
}

// It breaks the rule in every frame from 2 s on: one line tells it all.
TEST_F(EmulatorProgramTest, APluginThatBreaksTheHostsRulesFailsTheRunByName) {
  WriteScenario("any.scenario", "run 3s\n");
  const ProgramRun run = Run({"run", "any.scenario", TARQUEL_RULE_BREAKER_PLUGIN});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "violation: Tarquel Rulebreaker: unknown native 0x123456789abcdef (while running; 63 times, frames 126 to "
            "188)\n");
}

// A script that never waits would freeze the game for good: both builds name its plug-in and end
// with status 1 once its turn has lasted the limit (cut from 5 s here), what the screen showed
// before it printed. The terminal's play is put back as it was (live_play_test).
TEST_F(EmulatorProgramTest, AScriptThatNeverWaitsIsNamedAndEndsTheRun) {
  WriteScenario("spin.scenario", "load Tarquel Clock\nat 1s load Tarquel Spinner\nrun 10s\n");
  const std::vector<std::string> limit = {"TARQUEL_EMULATOR_SCRIPT_LIMIT_MS=300"};
  const std::string says =
      "tarquel-emulator: stopped: Tarquel Spinner's script ran 300 ms without calling scriptWait, which freezes the "
      "game (a script must wait in every frame)\n";
  const ProgramRun linux = Run({"run", "spin.scenario", TARQUEL_CLOCK_PLUGIN, TARQUEL_SPINNER_PLUGIN}, limit);
  EXPECT_EQ(linux.status, 1);
  EXPECT_EQ(linux.err, says);
  EXPECT_THAT(linux.out, HasSubstr("+1000 ms: load Tarquel Spinner\n"));
  const ProgramRun windows =
      RunWindows({"run", "spin.scenario", WindowsPath(kWindowsBuild / "clock_overlay/Tarquel Clock.asi"),
                  WindowsPath(kWindowsBuild / "tests/plugins/Tarquel Spinner.asi")},
                 limit);
  EXPECT_EQ(windows.status, 1);
  EXPECT_EQ(windows.err, says);
  EXPECT_EQ(windows.out, linux.out);
}

// Where Wine reads a settings file otherwise than Windows, the Windows build under Wine says so once
// as a plug-in first loads, a line a place, and plays on as Wine reads it; the Linux build reads as
// Windows does and says nothing. Neither counts it as a failure.
TEST_F(EmulatorProgramTest, TheWindowsBuildUnderWineNotesWhereWineReadsTheSettingsOtherwise) {
  const fs::path asi = Folder() / "game/asi";
  fs::create_directories(asi);
  fs::copy_file(kSource / "tests/fixtures/clock/utf8_bom.ini", asi / "Tarquel Clock.ini");
  fs::copy_file(kSource / "tests/fixtures/hostile/key_hex.ini", asi / "Tarquel HaltGlimmer.ini");
  WriteScenario("notes.scenario",
                "load Tarquel Clock\nload Tarquel HaltGlimmer\nat 2.4s expect shown Game Clock\n"
                "at 2.5s unload Tarquel Clock\nload Tarquel Clock\nrun 1s\n");
  const ProgramRun linux = Run({"run", "notes.scenario", "--game-folder", "game"});
  EXPECT_EQ(linux.status, 0) << linux.err;
  EXPECT_EQ(linux.err, "");
  const ProgramRun windows = RunWindows({"run", "notes.scenario", "--game-folder", "game"});
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(windows.err,
            "note: asi/Tarquel Clock.ini line 1: Wine skips the UTF-8 byte-order mark in front of [Settings] and reads "
            "the settings under it, Windows reads the mark as text of the line and takes every setting's default; the "
            "plug-ins will see Wine's\n"
            "note: asi/Tarquel HaltGlimmer.ini line 7: Wine reads DisableKey=0x7B as 123, Windows as 0; the plug-ins "
            "will see Wine's\n"
            "note: asi/Tarquel HaltGlimmer.ini line 8: Wine reads EnableAtStart=0x1 as 1, Windows as 0; the plug-ins "
            "will see Wine's\n");
  // What the notes say: Wine's XCoord=50 puts the clock mid-screen, Windows' default at 89 %.
  EXPECT_THAT(windows.out, HasSubstr("Game Clock: [yellow]12:01 at (0.5, 0.01)"));
  EXPECT_THAT(linux.out, HasSubstr("Game Clock: [yellow]12:01 at (0.89, 0.01)"));
}

// Played with a plug-in it does not show, a scenario is no silent pass.
TEST_F(EmulatorProgramTest, AScenarioOfOnePluginPlayedWithTheOtherFails) {
  const std::string clock = (kScenarios / "clock.scenario").string();
  const ProgramRun named = Run({"run", clock, TARQUEL_HALTGLIMMER_PLUGIN});
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, clock + ":5: no plug-in named Tarquel Clock is played here (played: Tarquel HaltGlimmer)\n");
  WriteScenario("clock keys only.scenario", "game clock 07:05\nat 3s tap PageUp\nat 5s tap PageUp\nrun 1s\n");
  const ProgramRun unnamed = Run({"run", "clock keys only.scenario", TARQUEL_HALTGLIMMER_PLUGIN});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_EQ(unnamed.err,
            "Tarquel HaltGlimmer showed nothing all through the scenario: it drew no text and set no brake lights\n");
}

// A modder's test on both builds: the tick wraps 2296 ms in, the game clock passes midnight, the
// computer's clock is set and runs on past midnight, and one expectation fails on purpose. Both
// builds say the same, to the frame.
TEST_F(EmulatorProgramTest, ExpectationsHoldBothBuildsToTheFrameAcrossTheWrapAndMidnight) {
  WriteScenario("midnight.scenario",
                "tick starts at 4294965000\n"
                "real clock 23:59\n"
                "load Tarquel Clock\n"
                "game clock 23:59\n"
                "at 2.4s expect shown Game Clock: 00:00\n"
                "at 2.5s tap PageUp\n"
                "expect not shown Game Clock\n"
                "at 3s expect shown Real Clock: 23:59\n"
                "at 61s expect shown Real Clock: 00:00\n"
                "expect shown Real Clock: 23:59\n"
                "run 1s\n");
  const ProgramRun linux = Run({"run", "midnight.scenario", TARQUEL_CLOCK_PLUGIN});
  EXPECT_EQ(linux.status, 1) << linux.err;
  EXPECT_EQ(linux.err,
            "midnight.scenario:10: expected shown Real Clock: 23:59 at +61008 ms (frame 3814); the screen showed: "
            "\"Real Clock: 00:00\"\n");
  EXPECT_THAT(linux.out, ::testing::EndsWith("\n5 expectations, 1 failed\n"));
  const ProgramRun windows =
      RunWindows({"run", "midnight.scenario", WindowsPath(kWindowsBuild / "clock_overlay/Tarquel Clock.asi")});
  EXPECT_EQ(windows.status, linux.status);
  EXPECT_EQ(windows.err, linux.err);
  EXPECT_EQ(windows.out, linux.out);
}

// --real-clock sets the computer's clock from the start on both builds, the Windows one through
// the plug-in's own imports of the calendar time and the local-time conversion.
TEST_F(EmulatorProgramTest, TheRealClockOptionSetsTheComputersClockOnBothBuilds) {
  WriteScenario("real.scenario", "load Tarquel Clock\nat 2.5s tap PageUp\nexpect shown Real Clock: 06:30\n");
  const ProgramRun linux = Run({"run", "real.scenario", "--real-clock", "06:30", TARQUEL_CLOCK_PLUGIN});
  EXPECT_EQ(linux.status, 0) << linux.err;
  EXPECT_THAT(linux.out, ::testing::EndsWith("\n1 expectation, 0 failed\n"));
  const ProgramRun windows = RunWindows({"run", "real.scenario", "--real-clock", "06:30",
                                         WindowsPath(kWindowsBuild / "clock_overlay/Tarquel Clock.asi")});
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(windows.out, linux.out);
}

// Both builds, with no plug-in named, play their own two; the output is the transcript's.
TEST_F(EmulatorProgramTest, BothBuildsPlayTheShippedScenarioOfBothPlugins) {
  const std::string expected = "Playing both.scenario in a throwaway game folder\n" +
                               ReadFileBytes(kSource / "tests/transcripts/scenarios/both.txt");
  const ProgramRun linux = Run({"run", (kScenarios / "both.scenario").string()});
  EXPECT_EQ(linux.status, 0) << linux.err;
  EXPECT_EQ(linux.out, expected);
  const ProgramRun windows = RunWindows({"run", WindowsPath(kScenarios / "both.scenario")});
  EXPECT_EQ(windows.status, 0) << windows.err;
  EXPECT_EQ(windows.out, expected) << "the plug-ins' calendar time must be the emulator's";
}

}  // namespace
}  // namespace tarquel::test
