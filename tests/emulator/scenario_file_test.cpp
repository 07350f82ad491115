// Scenario files: what each line means, and the shipped scenarios against their transcripts.
//
// Scenario files: what each line means, what a line that cannot be read is told, what cannot be
// played with the plug-ins given, and the shipped scenarios as the host plays them, against their
// golden transcripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "emulator/scenarios/scenario_file.h"
#include "tests/support/plugin_test.h"
#include "tests/support/shipped_scenarios.h"
#include "tests/support/transcript.h"

namespace tarquel::test {
namespace {

using emu::ScenarioStep;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The line and the reason a scenario is refused with; {0, ""} when it is read.
std::pair<int, std::string> Refusal(const std::string& text) {
  // The parsed scenario is thrown away: only whether ParseScenario throws a ScenarioError matters.
  // A scenario that parses maps to {0, ""}, so every case can be compared as one pair with
  // EXPECT_EQ.
  try {
    emu::ParseScenario(text);
  } catch (const emu::ScenarioError& error) {
    return {error.Line(), error.Reason()};
  }
  return {0, ""};
}

// Each case is a whole scenario text, the 1-based line it must be refused at, and the exact
// reason. The reasons are compared word for word, so any change to a parser message has to be made
// here as well.
TEST(ScenarioFileTest, ALineThatCannotBeReadIsToldByNumberAndReason) {
  using namespace std::string_literals;
  // Every line is a step and none is a repeat, so this case reaches the step cap by plain lines
  // alone, unlike the repeat 100001 case further down.
  std::string stepsWithoutRepeat;
  for (int i = 0; i <= 200'000; ++i) stepsWithoutRepeat += "tap F12\n";
  // The struct is anonymous and local, so the cases' fields are read only through the loop below.
  const struct {
    std::string text;
    int line;
    std::string reason;
  } cases[] = {
      {"at three tap F12", 1, "\"three\" is not a time: write it as 2.5s or 2500ms"},
      {"at 3 tap F12", 1, "\"3\" is not a time: write it as 2.5s or 2500ms"},
      {"after 2.5ms tap F12", 1, "\"2.5ms\" is finer than a millisecond"},
      {"at 1.0005s tap F12", 1, "\"1.0005s\" is finer than a millisecond"},
      {"at 25h", 1, "\"25h\" is not a time: write it as 2.5s or 2500ms"},
      {"at 90000s", 1, "the scenario would last longer than 24 hours"},
      {"at 99999999999999s", 1, "\"99999999999999s\" is longer than a scenario may last, 24 hours"},
      {"at", 1, "at when? Write it as \"at 2.5s\""},
      {"at 3s tap F12\nat 2s tap F12", 2, "at 2000ms comes before 3000ms, which the steps above have reached"},
      {"# a comment\n\nat 2s jump", 3,
       "no step \"jump\"; the steps are load, unload, settings, no settings, press, release, tap, on foot, in "
       "vehicle, vehicle stopped, vehicle moving, trailer hitched, trailer unhitched, trailer stopped, trailer "
       "moving, trailer query flag, game clock, real clock, tick starts at, run, repeat, expect"},
      {"at 3s", 1,
       "a time alone is no step: write the step after it, as in \"at 3s tap F12\", or let time pass with \"run 3s\""},
      {"tap PgDnUp", 1, "\"PgDnUp\" is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)"},
      // Digits: the digit's key and the code of that number are different keys.
      {"tap 1", 1,
       "\"1\" could be the digit key or the code 1: write \"tap digit 1\" for the key (code 49), or \"tap code 1\" "
       "for the code"},
      {"press -1", 1, "\"-1\" is not a key code: codes go from 0 to 4294967295, no sign"},
      {"tap -9", 1, "\"-9\" is not a key code: codes go from 0 to 4294967295, no sign"},
      {"tap -0", 1, "\"-0\" is not a key code: codes go from 0 to 4294967295, no sign"},
      {"tap code +5", 1, "\"+5\" is not a key code: codes go from 0 to 4294967295, no sign"},
      {"tap digit 10", 1, "\"digit 10\" is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)"},
      // What a message quotes, escaped and cut short.
      {"tap \x01\x7f\xc3\xa9", 1,
       "\"\\x01\\x7f\\xc3\\xa9\" is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)"},
      {"tap " + std::string(100'000, 'x'), 1,
       "\"" + std::string(40, 'x') + "...\" is not a key's name or code (PageUp, F12, A, digit 1, 33, ...)"},
      // The file's encoding.
      {"\xEF\xBB\xBF# a comment\njump", 2,
       "no step \"jump\"; the steps are load, unload, settings, no settings, press, release, tap, on foot, in "
       "vehicle, vehicle stopped, vehicle moving, trailer hitched, trailer unhitched, trailer stopped, trailer "
       "moving, trailer query flag, game clock, real clock, tick starts at, run, repeat, expect"},
      {"\xFF\xFEt\0a\0p\0"s, 1, "the file is UTF-16 text; save it as UTF-8 (or ASCII) and play it again"},
      {"t\0a\0p\0"s, 1, "the file is UTF-16 text; save it as UTF-8 (or ASCII) and play it again"},
      {"tap", 1, "which key? Write it as \"tap PageUp\" or \"tap 33\""},
      {"press F12 with Shift", 1, "only Alt can be held with a key: \"press F12 with Alt\""},
      {"release 99999999999", 1, "\"99999999999\" is not a key code: codes go from 0 to 4294967295"},
      {"real clock 7", 1, "\"7\" is not a time of day from 00:00 to 23:59"},
      {"game clock -1:05", 1, "\"-1:05\" is not a time of day from 00:00 to 23:59"},
      {"game clock halts", 1, "\"halts\" is not a time of day from 00:00 to 23:59"},
      {"tick starts at 4294967296", 1, "\"4294967296\" is not a tick from 0 to 4294967295"},
      {"tick starts at -1", 1, "\"-1\" is not a tick from 0 to 4294967295"},
      {"tap F12\ntick starts at 0", 2, "the tick can only be set once, at 0 ms, before anything loads"},
      {"at 1s tick starts at 0", 1, "the tick can only be set once, at 0 ms, before anything loads"},
      {"expect shown", 1, "expect shown what? Write it as \"expect shown Game Clock: 07:05\""},
      {"expect nothing shown at all", 1, "unexpected \"at all\" after \"expect nothing shown\""},
      {"expect lights", 1,
       "no expectation \"expect lights\"; write expect shown TEXT, expect not shown TEXT, expect nothing shown, "
       "expect brake lights on vehicle, expect brake lights on trailer or expect no brake lights"},
      {"game clock 24:00", 1, "\"24:00\" is not a time of day from 00:00 to 23:59"},
      {"game clock 7:5", 1, "\"7:5\" is not a time of day from 00:00 to 23:59"},
      {"game clock", 1, "write it as \"game clock 07:05\""},
      {"vehicle stopped now", 1, "unexpected \"now\" after \"vehicle stopped\""},
      {"trailer query flag yes", 1, "\"yes\" is not a whole number for the trailer query's flag"},
      {"trailer query 0", 1, "write the trailer query's flag as \"trailer query flag 0\""},
      {"run", 1, "write it as \"run 2s\""},
      {"load", 1, "which plug-in? Name it, as in \"load Tarquel Clock\""},
      {"settings ../../home/x\n[Settings]\nend", 1,
       "\"../../home/x\" is not a plug-in's name: a name has no / \\ : * ? \" < > |"},
      {"no settings C:x", 1, "\"C:x\" is not a plug-in's name: a name has no / \\ : * ? \" < > |"},
      {"tap F12\nsettings Tarquel Clock\n[Settings]\nXCoord=5", 2, "no line \"end\" closes these settings"},
      {"repeat 3\n  after 1s tap F12", 1, "no line \"end\" closes this repeat"},
      {"repeat 0\nend", 1, "\"0\" is not a number of times from 1 to 1000000"},
      {"repeat many\nend", 1, "\"many\" is not a number of times from 1 to 1000000"},
      {"repeat 2\n  at 1s tap F12\nend", 2, "a repeated step takes an \"after\" time, not \"at\""},
      {"repeat 100001\n  tap F12\n  tap F12\nend", 1, "more than 200000 steps, with the repeats; repeat fewer times"},
      {stepsWithoutRepeat, 200'001, "more than 200000 steps: a scenario holds at most 200000"},
      {"repeat 1000\n  after 100s tap F12\nend", 1, "the scenario would last longer than 24 hours"},
      {"tap F12\nend", 2, "\"end\" closes nothing here"},
  };
  // EXPECT_EQ does not stop the test on failure, so every case is checked in one run. A failure
  // prints its scenario through text::Escaped(c.text, 200), and that keeps the control-byte cases
  // and the 200001-line case within the output.
  for (const auto& c : cases) {
    EXPECT_EQ(Refusal(c.text), std::make_pair(c.line, c.reason)) << "scenario:\n" << text::Escaped(c.text, 200);
  }
}

// The expected times traced: "at 1s:" gives 1000, even with a colon after the time. "after 250ms"
// counts from the step before, giving 1250. "vehicle stopped" has no time, so it shares 1250. "at
// 2.5s" gives 2500. Each pass of the repeat adds its own "after 1s" to the step before, giving
// 3500, 4500 and 5500.
TEST(ScenarioFileTest, StepsHappenAtTheirTimes) {
  // The text has no load step, and loadsItself is expected to be false.
  const emu::Scenario scenario = emu::ParseScenario(
      "at 1s: tap F12\n"
      "after 250ms in vehicle\n"
      "vehicle stopped\n"
      "at 2.5s game clock 07:05\n"
      "repeat 3\n"
      "  after 1s tap PageUp\n"
      "end\n"
      "run 2s\n");
  // Collecting (time, text) pairs lets ElementsAre check both the order of the steps and their
  // values in one assertion.
  std::vector<std::pair<uint32_t, std::string>> steps;
  // A step's what holds only the step's own words, without the time or the colon: "at 1s: tap F12"
  // is expected as "tap F12".
  for (const ScenarioStep& step : scenario.steps) steps.emplace_back(step.atMs, step.what);
  EXPECT_THAT(steps, ElementsAre(std::pair(1000u, "tap F12"), std::pair(1250u, "in vehicle"),
                                 std::pair(1250u, "vehicle stopped"), std::pair(2500u, "game clock 07:05"),
                                 std::pair(3500u, "tap PageUp"), std::pair(4500u, "tap PageUp"),
                                 std::pair(5500u, "tap PageUp")));
  // The worked number: the last repeat step is at 5500 ms, and "run 2s" adds 2000, which gives
  // 7500.
  EXPECT_EQ(scenario.endMs, 7500u) << "the run after the last step";
  EXPECT_FALSE(scenario.loadsItself);
}

// A tap is expected as two messages, the press and then the release with previouslyDown and
// released set. A press or a release alone is one message. "release f12" shows that key names are
// matched whatever their case.
TEST(ScenarioFileTest, KeysArriveAsTheKeyboardSendsThem) {
  const struct {
    const char* line;
    std::vector<emu::KeyMessage> keys;
  } cases[] = {
      {"tap PageUp",
       {{.key = 33, .scanCode = 0x49, .extended = 1},
        {.key = 33, .scanCode = 0x49, .extended = 1, .previouslyDown = 1, .released = 1}}},
      {"press F12 with Alt", {{.key = 123, .scanCode = 0x58, .altHeld = 1}}},
      {"release f12", {{.key = 123, .scanCode = 0x58, .previouslyDown = 1, .released = 1}}},
      // A code no keyboard sends: no scan code, and the plug-ins must drop it themselves.
      {"tap 300", {{.key = 300}, {.key = 300, .previouslyDown = 1, .released = 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const emu::Scenario scenario = emu::ParseScenario(c.line);
    // This is an ASSERT and not an EXPECT, because steps[0] is indexed on the next line. A
    // scenario with no step would otherwise be read out of range.
    ASSERT_EQ(scenario.steps.size(), 1u);
    const std::vector<emu::KeyMessage>& keys = scenario.steps[0].keys;
    // The sizes must match before the loop indexes c.keys with positions taken from keys.
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "message " << i;
      // Every message is expected to carry a repeat count of 1. That value is not taken from the
      // case table.
      EXPECT_EQ(keys[i].repeats, 1) << "message " << i;
      EXPECT_EQ(keys[i].scanCode, c.keys[i].scanCode) << "message " << i;
      EXPECT_EQ(keys[i].extended, c.keys[i].extended) << "message " << i;
      EXPECT_EQ(keys[i].altHeld, c.keys[i].altHeld) << "message " << i;
      EXPECT_EQ(keys[i].previouslyDown, c.keys[i].previouslyDown) << "message " << i;
      EXPECT_EQ(keys[i].released, c.keys[i].released) << "message " << i;
    }
  }
}

// The content is kept as written between the header and "end": the CRLF endings, the leading
// spaces and the blank line. "XCoord = 50 ; end" does not close the block, because only a line
// that is "end" on its own closes it.
TEST(ScenarioFileTest, SettingsAreWrittenAsTheLinesStandWithWindowsLineEndings) {
  const emu::Scenario scenario = emu::ParseScenario(
      "settings \"Tarquel Clock\"\r\n[Settings]\r\n  XCoord = 50 ; end\r\n\r\nend\r\nno settings Tarquel "
      "HaltGlimmer\r\n");
  // The closing "end" line is not a step, so the text gives exactly the settings step and the no
  // settings step.
  ASSERT_EQ(scenario.steps.size(), 2u);
  EXPECT_EQ(scenario.steps[0].plugin, "Tarquel Clock");
  EXPECT_EQ(scenario.steps[0].content, "[Settings]\r\n  XCoord = 50 ; end\r\n\r\n");
  // The count covers the content lines and not the closing "end": here that is "[Settings]", the
  // XCoord line and the blank line, which makes 3. A count of one is written in the singular, "1
  // line", as the second parse below checks.
  EXPECT_EQ(scenario.steps[0].what, "settings Tarquel Clock (3 lines)");
  EXPECT_EQ(scenario.steps[1].kind, ScenarioStep::Kind::NoSettings);
  EXPECT_EQ(scenario.steps[1].plugin, "Tarquel HaltGlimmer");
  EXPECT_EQ(emu::ParseScenario("settings Tarquel Clock\n[Settings]\nend\n").steps[0].what,
            "settings Tarquel Clock (1 line)");
}

// What cannot be played with the plug-ins given, found before anything runs.
TEST(ScenarioFileTest, WhatCannotBePlayedWithThePluginsGivenIsToldBeforeAnythingRuns) {
  // A default GameFolder is the throwaway folder that settings steps may write into.
  const emu::GameFolder throwaway;
  // The GameFolder built from a path stands for a given game folder, and CheckScenario refuses any
  // step there that would replace a plug-in's settings file.
  const emu::GameFolder named(throwaway.Path());
  // Both plug-ins' libraries are given here, so the refusals list both names as played.
  const std::vector<std::filesystem::path> both = {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN};
  const struct {
    const char* text;
    std::vector<std::filesystem::path> plugins;
    const emu::GameFolder* folder;
    int line;
    // Plug-in names are matched regardless of case: "load tarquel clock" followed by "unload
    // TARQUEL CLOCK" is accepted. A near miss gets a "did you mean" naming the played plug-in. A
    // second load, or an unload of a plug-in that was never loaded, is refused at that later line.
    std::string reason;  // "" when it can be played
  } cases[] = {
      {"load Tarquel Clock",
       {TARQUEL_HALTGLIMMER_PLUGIN},
       &throwaway,
       1,
       "no plug-in named Tarquel Clock is played here (played: Tarquel HaltGlimmer)"},
      // Settings for a plug-in that is not played would be written and never read.
      {"settings Tarquel Clok\n[Settings]\nend", both, &throwaway, 1,
       "no plug-in named Tarquel Clok is played here (played: Tarquel Clock, Tarquel HaltGlimmer); did you mean "
       "Tarquel Clock?"},
      {"no settings Tarquel HaltGlimer", both, &throwaway, 1,
       "no plug-in named Tarquel HaltGlimer is played here (played: Tarquel Clock, Tarquel HaltGlimmer); did you "
       "mean Tarquel HaltGlimmer?"},
      {"unload Tarquel Clocks", both, &throwaway, 1,
       "no plug-in named Tarquel Clocks is played here (played: Tarquel Clock, Tarquel HaltGlimmer); did you mean "
       "Tarquel Clock?"},
      {"no settings Tarquel HaltGlimmer",
       {TARQUEL_CLOCK_PLUGIN},
       &throwaway,
       1,
       "no plug-in named Tarquel HaltGlimmer is played here (played: Tarquel Clock)"},
      {"load tarquel clock\nunload TARQUEL CLOCK", both, &throwaway, 0, ""},
      {"load Tarquel Clock\nat 1s load Tarquel Clock", both, &throwaway, 2, "Tarquel Clock is loaded already here"},
      {"load Tarquel Clock\nunload Tarquel HaltGlimmer", both, &throwaway, 2, "Tarquel HaltGlimmer is not loaded here"},
      {"tap F12", {}, &throwaway, 0, ""},
      {"settings Tarquel Clock\n[Settings]\nend", both, &throwaway, 0, ""},
      {"at 2s no settings Tarquel Clock", both, &named, 1,
       "this would replace asi/Tarquel Clock.ini in the game folder " + named.Path().string() +
           "; play a scenario that writes settings in a throwaway folder (without --game-folder)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::pair<int, std::string> refusal{0, ""};
    try {
      // ParseScenario is called inside the same try, so a parser refusal would land in the same
      // pair as a check refusal. The second argument bundles the plug-in paths with a pointer to
      // the folder.
      emu::CheckScenario(emu::ParseScenario(c.text), {c.plugins, c.folder});
    } catch (const emu::ScenarioError& error) {
      refusal = {error.Line(), error.Reason()};
    }
    EXPECT_EQ(refusal, std::make_pair(c.line, c.reason));
  }
}

// A scenario that never shows anything of a plug-in it plays is no silent pass.
TEST(ScenarioFileTest, APluginThatShowsNothingAllThroughFailsThePlay) {
  // Only HaltGlimmer is given. The scenario taps PageUp at 3s and then runs for 1s, and play is
  // expected to end with status 1 and a single line in problems naming the plug-in.
  const emu::GameFolder folder;
  const emu::Scenario scenario = emu::ParseScenario("at 3s tap PageUp\nrun 1s\n");
  std::ostringstream out, problems;
  EXPECT_EQ(emu::PlayScenario(scenario, {{TARQUEL_HALTGLIMMER_PLUGIN}, &folder}, out, problems, false), 1);
  EXPECT_EQ(problems.str(),
            "Tarquel HaltGlimmer showed nothing all through the scenario: it drew no text and set no brake lights\n");
}

// Each expectation is checked against the first frame at or after its time, after the steps of that
// time: the frame a step at its time first affects. A failure names the line, the frame and what
// the screen showed, and play goes on.
TEST(ScenarioFileTest, ExpectationsHoldTheFrameAStepAtTheirTimeFirstAffects) {
  // Each case gives a label for the trace, the one plug-in played, the scenario text, the status
  // PlayScenario must return, the exact problems text, and the summary line that must end the
  // output.
  const std::filesystem::path clock = TARQUEL_CLOCK_PLUGIN, haltGlimmer = TARQUEL_HALTGLIMMER_PLUGIN;
  const struct {
    const char* what;
    std::filesystem::path plugin;
    std::string text;
    int status;
    std::string problems;
    // The frame times traced: frames fall at 3488 and 3504 ms. A step "at 3.5s" lies between them
    // and shows first in the 3504 frame, while a step at exactly 3504 ms shows in that same frame.
    // An expectation at 3s is checked at +3008 ms, frame 189, as the failure case spells out.
    std::string summary;
  } cases[] = {
      {"nothing shown is no failure when it is what the scenario expects", haltGlimmer,
       "at 3s expect nothing shown\nexpect no brake lights\nrun 1s\n", 0, "", "2 expectations, 0 failed"},
      {"an expectation at the very end is checked against the next frame", clock,
       "at 3s expect shown Game Clock: 12:01\n", 0, "", "1 expectation, 0 failed"},
      {"a failure, and play going on", clock,
       "at 3s expect shown Real Clock\nexpect not shown Game Clock\nat 4s expect shown Game Clock\n", 1,
       "scenario:1: expected shown Real Clock at +3008 ms (frame 189); the screen showed: \"Game Clock: 12:01\"\n"
       "scenario:2: expected not shown Game Clock at +3008 ms (frame 189); the screen showed: \"Game Clock: "
       "12:01\"\n",
       "3 expectations, 2 failed"},
      {"an at step between frames shows in the next frame", haltGlimmer,
       "at 2.5s in vehicle\nat 3488ms expect no brake lights\nat 3.5s vehicle stopped\nexpect brake lights on "
       "vehicle\n",
       0, "", "2 expectations, 0 failed"},
      {"an at step on a frame's time shows in that frame", haltGlimmer,
       "at 2.5s in vehicle\nat 3504ms vehicle stopped\nexpect brake lights on vehicle\n", 0, "",
       "1 expectation, 0 failed"},
      {"a trailer hitched to a stopped vehicle stands", haltGlimmer,
       "at 2.5s in vehicle\nvehicle stopped\nat 3s trailer hitched\nexpect brake lights on trailer\nexpect brake "
       "lights on vehicle\n",
       0, "", "2 expectations, 0 failed"},
      {"the game clock stopped keeps how far into its minute it was", clock,
       "at 1.5s game clock stops\nat 10s expect shown Game Clock: 12:00\ngame clock runs\nat 10.4s expect shown "
       "Game Clock: 12:00\nat 10.6s expect shown Game Clock: 12:01\n",
       0, "", "3 expectations, 0 failed"},
      {"the game clock set runs from the minute set", clock,
       "game clock 23:59\nat 3.9s expect shown Game Clock: 00:00\nat 4.1s expect shown Game Clock: 00:01\n", 0, "",
       "2 expectations, 0 failed"},
      {"the tick's wrap", clock,
       "tick starts at 4294967000\nat 3s expect shown Game Clock: 12:01\nat 5s expect shown Game Clock: 12:02\n", 0, "",
       "2 expectations, 0 failed"},
  };
  // The tick case starts the tick at 4294967000, 296 ms before it wraps to 0. The clock is still
  // expected to read 12:01 at 3s and 12:02 at 5s, just as it does without the wrap.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The GameFolder is declared inside the loop, so each case plays in a folder of its own.
    const emu::GameFolder folder;
    std::ostringstream out, problems;
    const emu::Scenario scenario = emu::ParseScenario(c.text);
    // The whole output is streamed with a failed status, so the play that led to the wrong status
    // can be read in the failure report.
    EXPECT_EQ(emu::PlayScenario(scenario, {{c.plugin}, &folder}, out, problems, false), c.status) << out.str();
    EXPECT_EQ(problems.str(), c.problems);
    // Because of the leading and trailing newlines, the summary must be the last whole line of the
    // output, not just any text it ends with.
    EXPECT_THAT(out.str(), ::testing::EndsWith("\n" + c.summary + "\n"));
  }
}

// The shipped scenarios, played with both plug-ins given: what the screen shows, and the whole
// trace, against their golden transcripts. The same goldens hold the Windows build, under Wine.
TEST(ShippedScenarios, PlayAsTheirTranscriptsSay) {
  // Each shipped scenario is played twice, once untraced and once traced. The two plays are
  // compared with name.txt and name.trace.txt under scenarios/ respectively.
  const std::vector<std::filesystem::path> both = {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN};
  for (const char* name : {"clock", "haltglimmer", "both"}) {
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::string(name) + (trace ? ", traced" : ""));
      // A new GameFolder is made for each play, so settings written by one play are not left
      // behind for the next.
      const emu::GameFolder folder;
      std::ostringstream out, problems;
      // Status 0 together with an empty problems stream is required before the transcript
      // comparison on the next line.
      EXPECT_EQ(PlayShippedScenario(std::string(name) + ".scenario", both, folder, out, problems, trace), 0);
      EXPECT_EQ(problems.str(), "");
      ExpectTranscript(std::string("scenarios/") + name + (trace ? ".trace.txt" : ".txt"), out.str());
    }
  }
}

}  // namespace
}  // namespace tarquel::test
