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

#include "emulator/program/scenario_file.h"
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
  try {
    emu::ParseScenario(text);
  } catch (const emu::ScenarioError& error) {
    return {error.Line(), error.Reason()};
  }
  return {0, ""};
}

TEST(ScenarioFileTest, ALineThatCannotBeReadIsToldByNumberAndReason) {
  const struct {
    const char* text;
    int line;
    const char* reason;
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
       "moving, trailer query flag, game clock, run, repeat"},
      {"tap PgDnUp", 1, "\"PgDnUp\" is not a key's name or code (PageUp, F12, A, 33, ...)"},
      {"tap", 1, "which key? Write it as \"tap PageUp\" or \"tap 33\""},
      {"press F12 with Shift", 1, "only Alt can be held with a key: \"press F12 with Alt\""},
      {"release 99999999999", 1, "\"99999999999\" is not a key code: codes go up to 4294967295"},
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
      {"repeat 100001\n  tap F12\n  tap F12\nend", 1, "more than 200000 steps; repeat fewer times"},
      {"repeat 1000\n  after 100s tap F12\nend", 1, "the scenario would last longer than 24 hours"},
      {"tap F12\nend", 2, "\"end\" closes nothing here"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Refusal(c.text), std::make_pair(c.line, std::string(c.reason))) << "scenario:\n" << c.text;
  }
}

TEST(ScenarioFileTest, StepsHappenAtTheirTimes) {
  const emu::Scenario scenario = emu::ParseScenario(
      "at 1s: tap F12\n"
      "after 250ms in vehicle\n"
      "vehicle stopped\n"
      "at 2.5s game clock 07:05\n"
      "repeat 3\n"
      "  after 1s tap PageUp\n"
      "end\n"
      "run 2s\n");
  std::vector<std::pair<uint32_t, std::string>> steps;
  for (const ScenarioStep& step : scenario.steps) steps.emplace_back(step.atMs, step.what);
  EXPECT_THAT(steps, ElementsAre(std::pair(1000u, "tap F12"), std::pair(1250u, "in vehicle"),
                                 std::pair(1250u, "vehicle stopped"), std::pair(2500u, "game clock 07:05"),
                                 std::pair(3500u, "tap PageUp"), std::pair(4500u, "tap PageUp"),
                                 std::pair(5500u, "tap PageUp")));
  EXPECT_EQ(scenario.endMs, 7500u) << "the run after the last step";
  EXPECT_FALSE(scenario.loadsItself);
}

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
    ASSERT_EQ(scenario.steps.size(), 1u);
    const std::vector<emu::KeyMessage>& keys = scenario.steps[0].keys;
    ASSERT_EQ(keys.size(), c.keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key, c.keys[i].key) << "message " << i;
      EXPECT_EQ(keys[i].repeats, 1) << "message " << i;
      EXPECT_EQ(keys[i].scanCode, c.keys[i].scanCode) << "message " << i;
      EXPECT_EQ(keys[i].extended, c.keys[i].extended) << "message " << i;
      EXPECT_EQ(keys[i].altHeld, c.keys[i].altHeld) << "message " << i;
      EXPECT_EQ(keys[i].previouslyDown, c.keys[i].previouslyDown) << "message " << i;
      EXPECT_EQ(keys[i].released, c.keys[i].released) << "message " << i;
    }
  }
}

TEST(ScenarioFileTest, SettingsAreWrittenAsTheLinesStandWithWindowsLineEndings) {
  const emu::Scenario scenario = emu::ParseScenario(
      "settings \"Tarquel Clock\"\r\n[Settings]\r\n  XCoord = 50 ; end\r\n\r\nend\r\nno settings Tarquel "
      "HaltGlimmer\r\n");
  ASSERT_EQ(scenario.steps.size(), 2u);
  EXPECT_EQ(scenario.steps[0].plugin, "Tarquel Clock");
  EXPECT_EQ(scenario.steps[0].content, "[Settings]\r\n  XCoord = 50 ; end\r\n\r\n");
  EXPECT_EQ(scenario.steps[1].kind, ScenarioStep::Kind::NoSettings);
  EXPECT_EQ(scenario.steps[1].plugin, "Tarquel HaltGlimmer");
}

// What cannot be played with the plug-ins given, found before anything runs.
TEST(ScenarioFileTest, WhatCannotBePlayedWithThePluginsGivenIsToldBeforeAnythingRuns) {
  const emu::GameFolder throwaway;
  const emu::GameFolder named(throwaway.Path());
  const std::vector<std::filesystem::path> both = {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN};
  const struct {
    const char* text;
    std::vector<std::filesystem::path> plugins;
    const emu::GameFolder* folder;
    int line;
    std::string reason;  // "" when it can be played
  } cases[] = {
      {"load Tarquel Clock",
       {TARQUEL_HALTGLIMMER_PLUGIN},
       &throwaway,
       1,
       "no plug-in named Tarquel Clock was given to play it with (given: Tarquel HaltGlimmer)"},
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
      emu::CheckScenario(emu::ParseScenario(c.text), {c.plugins, c.folder});
    } catch (const emu::ScenarioError& error) {
      refusal = {error.Line(), error.Reason()};
    }
    EXPECT_EQ(refusal, std::make_pair(c.line, c.reason));
  }
}

// A scenario that never shows anything of a plug-in it plays is no silent pass.
TEST(ScenarioFileTest, APluginThatShowsNothingAllThroughFailsThePlay) {
  const emu::GameFolder folder;
  const emu::Scenario scenario = emu::ParseScenario("at 3s tap PageUp\nrun 1s\n");
  std::ostringstream out, problems;
  EXPECT_EQ(emu::PlayScenario(scenario, {{TARQUEL_HALTGLIMMER_PLUGIN}, &folder}, out, problems, false), 1);
  EXPECT_EQ(problems.str(),
            "Tarquel HaltGlimmer showed nothing all through the scenario: it drew no text and set no brake lights\n");
}

// The shipped scenarios, played with both plug-ins given: what the screen shows, and the whole
// trace, against their golden transcripts. The same goldens hold the Windows build, under Wine.
TEST(ShippedScenarios, PlayAsTheirTranscriptsSay) {
  const std::vector<std::filesystem::path> both = {TARQUEL_CLOCK_PLUGIN, TARQUEL_HALTGLIMMER_PLUGIN};
  for (const char* name : {"clock", "haltglimmer", "both"}) {
    for (const bool trace : {false, true}) {
      SCOPED_TRACE(std::string(name) + (trace ? ", traced" : ""));
      const emu::GameFolder folder;
      std::ostringstream out, problems;
      EXPECT_EQ(PlayShippedScenario(std::string(name) + ".scenario", both, folder, out, problems, trace), 0);
      EXPECT_EQ(problems.str(), "");
      ExpectTranscript(std::string("scenarios/") + name + (trace ? ".trace.txt" : ".txt"), MaskRealClock(out.str()));
    }
  }
}

}  // namespace
}  // namespace tarquel::test
