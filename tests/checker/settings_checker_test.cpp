// The settings checker on game folders, in-process, over each build's own reader.
//
// The settings checker on game folders, in-process: on Linux over the emulator's reader, in the
// Windows build (under Wine) over the system's own profile functions.
//
// Each file of tests/fixtures/check/<plug-in>/ is one plug-in's settings file and says in a
// line "; expect: exit N; warnings: kind, kind" what the checker must find; the whole report
// is kept as tests/transcripts/check/<plug-in>_<file>.txt. Every file is read with LF, CR LF
// and CR line ends, which must make no difference.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "checker/settings_report.h"
#include "common/platform.h"
#include "emulator/platform/this_platform.h"
#include "shared/settings_files/profile_functions.h"
#include "shared/settings_files/profile_reader.h"
#include "tests/support/checked_game_folder.h"
#include "tests/support/files.h"
#include "tests/support/fixture_files.h"
#include "tests/support/golden_file.h"
#include "tests/support/held_file.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;
using check::FolderReport;

// GetPrivateProfileIntA as the system answers it, past any route: on Windows the function
// kernel32.dll exports, elsewhere the shared reader, the functions' default there.
#ifdef _WIN32
uint32_t SystemsReading(const char* section, const char* key, int32_t defaultValue, const char* file) {
  using Function = UINT(WINAPI*)(LPCSTR, LPCSTR, INT, LPCSTR);
  const auto function = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetPrivateProfileIntA")));
  return function(section, key, defaultValue, file);
}
#else
uint32_t SystemsReading(const char* section, const char* key, int32_t defaultValue, const char* file) {
  return profile::ProfileGetInt(profile::ResolveProfilePath(file, fs::current_path().string(), "/nonexistent"), section,
                                key, defaultValue);
}
#endif

std::string ReportText(const FolderReport& report) {
  std::ostringstream out;
  check::WriteReport(out, report);
  // The folder differs from run to run.
  std::string text = out.str();
  const std::string folder = "Game folder: " + report.folder + "\n";
  if (text.rfind(folder, 0) == 0) text.replace(0, folder.size(), "Game folder: (the test's)\n");
  return text;
}

std::vector<std::string> WarningKinds(const FolderReport& report) {
  std::vector<std::string> kinds;
  for (const auto* list : {&report.clock.warnings, &report.haltGlimmer.warnings, &report.warnings}) {
    for (const check::Warning& warning : *list) kinds.push_back(warning.kind);
  }
  return kinds;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : ", ") + part;
  return out.empty() ? "none" : out;
}

std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const char c : text) {
    if (c == '\n')
      out += end;
    else
      out += c;
  }
  return out;
}

// What a fixture says in its comments that the checker must find: "; expect: exit N; warnings:
// kind, kind", or the line "; expect under Wine: ..." under Wine where Wine reads it otherwise.
struct Expected {
  int exit = 0;
  std::string kinds;
};

std::optional<Expected> ExpectationIn(const std::string& bytes) {
  std::optional<std::string> line = FixtureDirective(bytes, "expect");
  if (emu::HostIsWine()) {
    if (auto wine = FixtureDirective(bytes, "expect under Wine")) line = wine;
  }
  static const std::regex expectation(R"(exit (\d); warnings: ([^\r\n]*))");
  std::smatch match;
  if (!line || !std::regex_search(*line, match, expectation)) return std::nullopt;
  return Expected{std::stoi(match[1]), match[2]};
}

// How many warnings a report's text prints.
size_t PrintedWarnings(const std::string& text) {
  size_t printed = 0;
  for (size_t at = text.find("warning ("); at != std::string::npos; at = text.find("warning (", at + 1)) ++printed;
  return printed;
}

// A fixture's report against what it expects and against its golden copy, tests/transcripts/
// <stem>.txt (.wine.txt beside it where Wine reads the fixture otherwise than Windows). The total
// a report ends with must count the warnings it prints, no more: a warning about a plug-in that is
// not installed is printed too.
void ExpectReport(const FolderReport& report, const Expected& expected, const std::string& stem) {
  const std::string text = ReportText(report);
  EXPECT_EQ(report.ExitStatus(), expected.exit) << text;
  EXPECT_EQ(Joined(WarningKinds(report)), expected.kinds) << text;
  const bool wineCopy = fs::exists(fs::path(TARQUEL_SOURCE_DIR) / "tests/transcripts" / (stem + ".wine.txt"));
  ExpectGoldenFile(stem + (emu::HostIsWine() && wineCopy ? ".wine.txt" : ".txt"), text,
                   "the checker reported otherwise");
  EXPECT_EQ(PrintedWarnings(text), report.WarningCount()) << "warnings printed and counted differ:\n" << text;
}

struct PluginFixtures {
  const char* folder;    // under tests/fixtures/check
  const char* fileName;  // the settings file it stands for, in asi/
};

TEST(SettingsChecker, FixtureFilesGiveTheirWarningsExitStatusAndReport) {
  const PluginFixtures plugins[] = {{"clock", "Tarquel Clock.ini"}, {"haltglimmer", "Tarquel HaltGlimmer.ini"}};
  const std::vector<std::pair<const char*, const char*>> lineEnds = {{"LF", "\n"}, {"CR LF", "\r\n"}, {"CR", "\r"}};
  for (const PluginFixtures& plugin : plugins) {
    for (const auto& [file, bytes] : FixtureFilesIn(std::string("check/") + plugin.folder)) {
      const std::optional<Expected> expected = ExpectationIn(bytes);
      if (!expected) {
        ADD_FAILURE() << file << " says nothing of what it should produce";
        continue;
      }
      const std::string name = std::string(plugin.folder) + "/" + file.filename().string();
      for (const auto& [endName, end] : lineEnds) {
        SCOPED_TRACE(name + " with " + endName + " line ends");
        CheckedGameFolder game;
        game.InstallPlugins();
        game.Write(std::string("asi/") + plugin.fileName, WithLineEnds(bytes, end));
        ExpectReport(check::CheckGameFolder(game.Path()), *expected,
                     "check/" + std::string(plugin.folder) + "_" + file.stem().string());
        if (HasFailure()) break;  // one report of a fault is enough
      }
    }
  }
}

// Whole game folders, each a folder of tests/fixtures/check/folders/ with the files a player put
// in it and a file "expect" that says in its comments what the checker must find, and in a line
// "; check: SUBFOLDER" when the player checks a folder inside the game's. The report is kept as
// tests/transcripts/check/folder_<name>.txt.
TEST(SettingsChecker, FixtureFoldersGiveTheirWarningsExitStatusAndReport) {
  const fs::path fixtures = fs::path(TARQUEL_SOURCE_DIR) / "tests/fixtures/check/folders";
  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(fixtures)) folders.push_back(entry.path());
  std::sort(folders.begin(), folders.end());
  ASSERT_FALSE(folders.empty()) << "no fixture folders in " << fixtures;
  for (const fs::path& fixture : folders) {
    const std::string name = fixture.filename().string();
    SCOPED_TRACE("folder " + name);
    const std::string expect = ReadFileBytes(fixture / "expect");
    const std::optional<Expected> expected = ExpectationIn(expect);
    if (!expected) {
      ADD_FAILURE() << name << "/expect says nothing of what the folder should produce";
      continue;
    }
    CheckedGameFolder game;
    game.InstallLoading();
    for (const auto& entry : fs::recursive_directory_iterator(fixture)) {
      const fs::path relative = fs::relative(entry.path(), fixture);
      if (entry.is_regular_file() && relative != "expect")
        game.Write(relative.generic_string(), ReadFileBytes(entry.path()));
    }
    ExpectReport(check::CheckGameFolder(game.Path() / FixtureDirective(expect, "check").value_or("")), *expected,
                 "check/folder_" + name);
  }
}

// Every hostile settings file, as either plug-in's: the checker finishes, says it could not read
// what it could not, and prints nothing but short lines of printable ASCII, whatever the bytes.
TEST(SettingsChecker, HostileFilesGiveAReportOfPlainShortLines) {
  for (const auto& [file, stored] : FixtureFilesIn("hostile")) {
    const std::string bytes = ExpandFixture(stored);
    const std::optional<std::string> make = FixtureDirective(stored, "make");
    for (const char* name : {"Tarquel Clock.ini", "Tarquel HaltGlimmer.ini"}) {
      const std::string what = file.filename().string() + " as " + name;
      CheckedGameFolder game;
      game.InstallPlugins();
      if (make == "directory")
        fs::create_directories(game.Path() / "asi" / name);
      else
        game.Write(std::string("asi/") + name, bytes);
      std::optional<HeldFile> held;
      if (make == "locked") held.emplace(game.Path() / "asi" / name);
      const FolderReport report = check::CheckGameFolder(game.Path());
      // Any bytes at all can be read; only a folder in the file's place cannot, nor a file that
      // another program holds, where the system's reader honours that.
      const bool unreadable = make == "directory" || (make == "locked" && kSystemReadsSettings);
      EXPECT_EQ(report.ExitStatus() == 2, unreadable) << what << "\n" << ReportText(report);
      const std::string text = ReportText(report);
      std::istringstream lines(text);
      size_t number = 0;
      for (std::string line; std::getline(lines, line);) {
        ++number;
        const bool plain = std::all_of(line.begin(), line.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
        EXPECT_TRUE(plain) << what << ", line " << number << ": " << line;
        EXPECT_LE(line.size(), 400u) << what << ", line " << number << ": " << line.substr(0, 200) << "...";
      }
    }
  }
}

// Whole folders: what is there besides the settings' contents.
TEST(SettingsChecker, FolderCases) {
  auto shipped = [](const char* name) { return ReadFileBytes(fs::path(TARQUEL_SOURCE_DIR) / "packaging/asi" / name); };
  const std::optional<std::string> kFolder;  // a folder of that name instead of a file
  struct Case {
    const char* what;
    bool clock, haltGlimmer;  // which plug-ins' .asi files are there
    std::vector<std::pair<std::string, std::optional<std::string>>> files;
    int exit;
    const char* kinds;
  };
  const Case cases[] = {
      {"both plug-ins with the shipped settings files",
       true,
       true,
       {{"asi/Tarquel Clock.ini", shipped("Tarquel Clock.ini")},
        {"asi/Tarquel HaltGlimmer.ini", shipped("Tarquel HaltGlimmer.ini")}},
       0,
       "none"},
      {"both plug-ins, no settings files", true, true, {}, 0, "none"},
      {"only the clock", true, false, {}, 0, "none"},
      {"an empty folder", false, false, {}, 1, "nothing installed"},
      {"settings without their plug-in",
       true,
       false,
       {{"asi/Tarquel HaltGlimmer.ini", "[Settings]\nDisableKey=122\n"}},
       1,
       "plug-in missing"},
      {"settings files where the plug-ins do not look",
       true,
       true,
       {{"Tarquel Clock.ini", "[Settings]\nXCoord=50\n"},
        {"asi/Tarquel HaltGlimmer.ini.txt", "[Settings]\nDisableKey=122\n"}},
       1,
       "misplaced file, misplaced file"},
      {"one hot key for both",
       true,
       true,
       {{"asi/Tarquel Clock.ini", "[Settings]\nSwitchClockKey=123\n"}},
       1,
       "same hot key"},
      {"the same dead key for both is only dead",
       true,
       true,
       {{"asi/Tarquel Clock.ini", "[Settings]\nSwitchClockKey=300\n"},
        {"asi/Tarquel HaltGlimmer.ini", "[Settings]\nDisableKey=300\n"}},
       1,
       "key never fires, key never fires"},
      {"a folder in the settings file's place", true, true, {{"asi/Tarquel Clock.ini", kFolder}}, 2, "none"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CheckedGameFolder game;
    game.InstallPlugins(cases[i].clock, cases[i].haltGlimmer);
    for (const auto& [name, bytes] : cases[i].files) {
      if (bytes)
        game.Write(name, *bytes);
      else
        fs::create_directories(game.Path() / name);
    }
    const FolderReport report = check::CheckGameFolder(game.Path());
    EXPECT_EQ(report.ExitStatus(), cases[i].exit) << "case " << i << " (" << cases[i].what << ")\n"
                                                  << ReportText(report);
    EXPECT_EQ(Joined(WarningKinds(report)), cases[i].kinds) << "case " << i << " (" << cases[i].what << ")\n"
                                                            << ReportText(report);
    EXPECT_EQ(PrintedWarnings(ReportText(report)), report.WarningCount())
        << "case " << i << " (" << cases[i].what << "): warnings printed and counted differ\n"
        << ReportText(report);
  }
}

// The start of a 32-bit Windows DLL, as far as its headers tell what it is.
std::string Pe32DllHeaders() {
  std::string bytes(512, '\0');
  auto put16 = [&](size_t at, unsigned value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  bytes.replace(0, 2, "MZ");
  put16(0x3C, 0x40);                                 // where the PE header is
  bytes.replace(0x40, 4, std::string("PE\0\0", 4));  // its signature
  put16(0x44, 0x14C);                                // an x86 processor
  put16(0x54, 0xE0);                                 // the optional header's size
  put16(0x56, 0x2102);                               // a 32-bit DLL that can run
  put16(0x58, 0x10B);                                // a PE32 optional header
  return bytes;
}

// What loads the plug-ins: the script host with the eight functions they import, and an ASI
// loader. Each piece missing or wrong is a warning that says what to put where; they are looked
// for only where a plug-in is installed, whatever the case of their names.
TEST(SettingsChecker, WhatLoadsThePluginsIsLookedForBesideThem) {
  const std::string partial = TARQUEL_PARTIAL_SCRIPT_HOST_DLL, program = TARQUEL_WINDOWS_PROGRAM;
  struct Case {
    const char* what;
    std::function<void(const CheckedGameFolder&)> change;  // to a folder with both plug-ins and both pieces
    const char* kinds;
    std::vector<std::string> says;  // in what the report says of them, unwrapped
    const char* golden = nullptr;   // kept as tests/transcripts/check/<golden>.txt
  };
  const Case cases[] = {
      {"both pieces",
       [](const CheckedGameFolder&) {},
       "none",
       {"ScriptHookV.dll: here, a 64-bit DLL with the 8 functions the plug-ins import",
        "ASI loader: dinput8.dll, a 64-bit DLL"}},
      {"names in other cases",
       [](const CheckedGameFolder& game) {
         game.Remove("ScriptHookV.dll");
         game.Remove("dinput8.dll");
         game.CopyIn(TARQUEL_SCRIPT_HOST_DLL, "SCRIPTHOOKV.DLL");
         game.CopyIn(TARQUEL_SCRIPT_HOST_DLL, "DInput8.DLL");
       },
       "none",
       {"ScriptHookV.dll: here, a 64-bit DLL", "ASI loader: DInput8.DLL, a 64-bit DLL"}},
      {"neither piece",
       [](const CheckedGameFolder& game) {
         game.Remove("ScriptHookV.dll");
         game.Remove("dinput8.dll");
       },
       "no script host, no ASI loader",
       {"ScriptHookV.dll: not here", "ASI loader: none",
        "put ScriptHookV.dll, the script host for this game, in the game's main folder, beside the game's .exe",
        "put it in the game's main folder, beside the game's .exe, as dinput8.dll"},
       "loading_neither_piece"},
      {"a script host without two of the functions, a 32-bit loader",
       [&](const CheckedGameFolder& game) {
         game.CopyIn(partial, "ScriptHookV.dll");
         game.Write("dinput8.dll", Pe32DllHeaders());
       },
       "script host lacks functions, wrong ASI loader",
       {"without 2 of the 8 functions",
        "ScriptHookV.dll lacks 2 of the 8 functions the plug-ins import from it: scriptWait "
        "(?scriptWait@@YAXK@Z), nativeCall (?nativeCall@@YAPEA_KXZ). Windows loads no plug-in",
        "dinput8.dll is a 32-bit Windows DLL", "ASI loader: none that the game loads"},
       "loading_script_host_lacking_and_32_bit_loader"},
      {"another 64-bit DLL under the script host's name",
       [](const CheckedGameFolder& game) { game.CopyIn(TARQUEL_DLL_WITHOUT_EXPORTS, "ScriptHookV.dll"); },
       "script host lacks functions",
       {"ScriptHookV.dll: here, but without any of the 8 functions",
        "ScriptHookV.dll lacks all 8 functions the plug-ins import from it: scriptRegister"}},
      {"a 32-bit script host",
       [](const CheckedGameFolder& game) { game.Write("ScriptHookV.dll", Pe32DllHeaders()); },
       "wrong script host",
       {"ScriptHookV.dll: here, but a 32-bit Windows DLL", "replace it with ScriptHookV.dll, the script host"}},
      {"a script host that is no DLL at all",
       [](const CheckedGameFolder& game) { game.Write("ScriptHookV.dll", "<html>Not found</html>"); },
       "wrong script host",
       {"ScriptHookV.dll is not a Windows DLL at all"}},
      {"a program as the script host",
       [&](const CheckedGameFolder& game) { game.CopyIn(program, "ScriptHookV.dll"); },
       "wrong script host",
       {"ScriptHookV.dll is a Windows program, not a DLL"}},
      {"a folder as the script host",
       [](const CheckedGameFolder& game) {
         game.Remove("ScriptHookV.dll");
         fs::create_directories(game.Path() / "ScriptHookV.dll");
       },
       "wrong script host",
       {"ScriptHookV.dll is a folder, not a DLL"}},
      {"a script host cut short",
       [](const CheckedGameFolder& game) {
         game.Write("ScriptHookV.dll", ReadFileBytes(TARQUEL_SCRIPT_HOST_DLL).substr(0, 4096));
       },
       "wrong script host",
       {"whose table of exported functions cannot be read"}},
      {"a text file under a loader's name, no loader",
       [](const CheckedGameFolder& game) {
         game.Remove("dinput8.dll");
         game.Write("version.dll", "text");
       },
       "wrong ASI loader",
       {"version.dll is not a Windows DLL at all", "put an ASI loader built for 64-bit games in its place"}},
      {"only the game's own DLLs, a loader under none of its names",
       [](const CheckedGameFolder& game) {
         game.Remove("dinput8.dll");
         game.CopyIn(TARQUEL_SCRIPT_HOST_DLL, "bink2w64.dll");
         game.CopyIn(TARQUEL_SCRIPT_HOST_DLL, "dinput8.dll.bak");
       },
       "no ASI loader",
       {"ASI loader: none", "as dinput8.dll"}},
      {"a loader and a 32-bit leftover under another name",
       [](const CheckedGameFolder& game) { game.Write("d3d9.dll", Pe32DllHeaders()); },
       "wrong ASI loader",
       {"ASI loader: dinput8.dll, a 64-bit DLL",
        "dinput8.dll is the ASI loader here: if d3d9.dll is left over, delete it"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + " (" + c.what + ")");
    CheckedGameFolder game;
    game.InstallPlugins();
    c.change(game);
    const FolderReport report = check::CheckGameFolder(game.Path());
    const std::string text = ReportText(report);
    EXPECT_EQ(Joined(WarningKinds(report)), c.kinds) << text;
    EXPECT_EQ(report.ExitStatus(), std::string(c.kinds) == "none" ? 0 : 1) << text;
    EXPECT_EQ(PrintedWarnings(text), report.WarningCount()) << "warnings printed and counted differ:\n" << text;
    std::string said = "ScriptHookV.dll: " + report.scriptHost + "\nASI loader: " + report.asiLoader + "\n";
    for (const check::Warning& warning : report.warnings) said += warning.text + "\n";
    for (const std::string& part : c.says)
      EXPECT_NE(said.find(part), std::string::npos) << "wanted " << part << "\n" << text;
    if (c.golden) ExpectGoldenFile(std::string("check/") + c.golden + ".txt", text, "the checker reported otherwise");
  }

  // Nothing of the plug-ins, nothing to load: the folder may not be the game's.
  CheckedGameFolder empty;
  const FolderReport report = check::CheckGameFolder(empty.Path());
  EXPECT_EQ(Joined(WarningKinds(report)), "nothing installed") << ReportText(report);
  EXPECT_EQ(report.scriptHost, "") << ReportText(report);
}

// Every name an ASI loader goes by serves, with the script host beside it; the players' README
// lists them all.
TEST(SettingsChecker, AnAsiLoaderServesUnderEachOfItsNames) {
  const std::string readme = ReadFileBytes(fs::path(TARQUEL_SOURCE_DIR) / "packaging/README.txt");
  for (const char* name : check::AsiLoaderNames()) {
    SCOPED_TRACE(name);
    CheckedGameFolder game;
    game.InstallPlugins();
    game.Remove("dinput8.dll");
    game.CopyIn(TARQUEL_SCRIPT_HOST_DLL, name);
    const FolderReport report = check::CheckGameFolder(game.Path());
    EXPECT_EQ(Joined(WarningKinds(report)), "none") << ReportText(report);
    EXPECT_EQ(report.asiLoader, std::string(name) + ", a 64-bit DLL");
    EXPECT_NE(readme.find(std::string(" ") + name), std::string::npos) << "the players' README does not list it";
  }
}

// Settings not yet saved give the report that the same settings give once saved, through the
// checker's own reading and checks, and nothing is written. A file not named is read from the
// folder, and one named with nullopt is none. Pending settings are read as Windows reads them:
// where Wine reads a file otherwise, the Windows build under Wine reads the saved file as Wine does.
TEST(SettingsChecker, PendingSettingsGiveTheReportOfTheSameSettingsSaved) {
  auto fixture = [](const char* name) {
    return ReadFileBytes(fs::path(TARQUEL_SOURCE_DIR) / "tests/fixtures/check" / name);
  };
  const std::string onDisk = "[Settings]\nXCoord=50\nDisableKey=300\n";  // both files, before
  struct Pending {
    std::string name;     // as the editor names it
    std::string savedAs;  // where it is saved
    std::optional<std::string> bytes;
  };
  struct Case {
    const char* what;
    std::vector<Pending> files;
    bool readAlikeByWine = true;
  };
  const Case cases[] = {
      {"a decimal comma", {{"asi/Tarquel Clock.ini", "asi/Tarquel Clock.ini", fixture("clock/decimal_comma.ini")}}},
      {"repeated keys, the other file none",
       {{"asi/Tarquel Clock.ini", "asi/Tarquel Clock.ini", fixture("clock/repeated.ini")},
        {"asi/Tarquel HaltGlimmer.ini", "asi/Tarquel HaltGlimmer.ini", std::nullopt}}},
      {"named as Windows names it",
       {{".\\ASI\\tarquel haltglimmer.ini", "asi/Tarquel HaltGlimmer.ini", fixture("haltglimmer/start_two.ini")}}},
      {"a settings file where the plug-in does not look, the right one none",
       {{"asi/Tarquel Clock.ini.txt", "asi/Tarquel Clock.ini.txt", "[Settings]\nXCoord=5\n"},
        {"asi/Tarquel Clock.ini", "asi/Tarquel Clock.ini", std::nullopt}}},
      {"a byte-order mark hiding the section",
       {{"asi/Tarquel Clock.ini", "asi/Tarquel Clock.ini", fixture("clock/utf8_bom_decimal_comma.ini")}},
       false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (!c.readAlikeByWine && emu::HostIsWine()) continue;
    SCOPED_TRACE("case " + std::to_string(i) + " (" + c.what + ")");
    CheckedGameFolder pendingGame, savedGame;
    check::PendingSettings pending;
    for (const CheckedGameFolder* game : {&pendingGame, &savedGame}) {
      game->InstallPlugins();
      game->Write("asi/Tarquel Clock.ini", onDisk);
      game->Write("asi/Tarquel HaltGlimmer.ini", onDisk);
    }
    for (const Pending& file : c.files) {
      pending[file.name] = file.bytes;
      if (file.bytes)
        savedGame.Write(file.savedAs, *file.bytes);
      else
        savedGame.Remove(file.savedAs);
    }
    const FolderReport withPending = check::CheckGameFolder(pendingGame.Path(), pending);
    const FolderReport saved = check::CheckGameFolder(savedGame.Path());
    EXPECT_EQ(ReportText(withPending), ReportText(saved));
    EXPECT_EQ(withPending.ExitStatus(), saved.ExitStatus());
    // Nothing was written: the folder holds what it held.
    EXPECT_EQ(ReadFileBytes(pendingGame.Path() / "asi/Tarquel Clock.ini"), onDisk);
    EXPECT_EQ(ReadFileBytes(pendingGame.Path() / "asi/Tarquel HaltGlimmer.ini"), onDisk);
    EXPECT_FALSE(fs::exists(pendingGame.Path() / "asi/Tarquel Clock.ini.txt"));
  }
}

// After a check with pending settings, reads go where they went before it: to the files on disk,
// and on Windows through the system's own functions, which under Wine read a hexadecimal number
// where the shared reader does not.
TEST(SettingsChecker, AfterACheckWithPendingSettingsReadsGoWhereTheyWentBefore) {
  CheckedGameFolder game;
  game.InstallPlugins();
  game.Write("asi/Tarquel HaltGlimmer.ini", "[Settings]\nDisableKey=0x7B\n");
  const profile::ProfileRoute* before = profile::CurrentProfileRoute();
  const FolderReport report =
      check::CheckGameFolder(game.Path(), {{"asi/Tarquel HaltGlimmer.ini", "[Settings]\nDisableKey=122\n"}});
  EXPECT_EQ(report.disableKey, 122u) << ReportText(report);
  EXPECT_EQ(profile::CurrentProfileRoute(), before);
  const fs::path here = fs::current_path();
  fs::current_path(game.Path());
  const uint32_t read = GetPrivateProfileIntA("Settings", "DisableKey", 5, "./asi/Tarquel HaltGlimmer.ini");
  const uint32_t systems = SystemsReading("Settings", "DisableKey", 5, "./asi/Tarquel HaltGlimmer.ini");
  fs::current_path(here);
  EXPECT_EQ(read, systems);
  EXPECT_EQ(read, emu::HostIsWine() ? 123u : 0u);
}

TEST(SettingsChecker, AFolderThatIsNotThereOrNotAFolderCannotBeChecked) {
  CheckedGameFolder game;
  game.Write("a file", "text");
  for (const fs::path& path : {game.Path() / "no such folder", game.Path() / "a file"}) {
    const FolderReport report = check::CheckGameFolder(path);
    EXPECT_EQ(report.ExitStatus(), 2) << path;
    EXPECT_FALSE(report.folderProblem.empty()) << path;
  }
  // The current directory is the caller's again afterwards, whatever happened.
  const fs::path before = fs::current_path();
  game.InstallPlugins();
  check::CheckGameFolder(game.Path());
  EXPECT_EQ(fs::current_path(), before);
}

// The pictures take the place the plug-ins will draw at and the texts they will draw.
TEST(SettingsChecker, PreviewFramesDrawWhatThePluginsWill) {
  struct Case {
    const char* clockFile;
    float x, y;
  };
  const Case cases[] = {
      {"", 0.89f, 0.01f},
      {"[Settings]\nXCoord=50\nYCoord=25\n", 0.5f, 0.25f},
      {"[Settings]\nXCoord=12,5\nYCoord=\n", 0.12f, 0.0f},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    CheckedGameFolder game;
    game.InstallPlugins();
    if (cases[i].clockFile[0] != '\0') game.Write("asi/Tarquel Clock.ini", cases[i].clockFile);
    const FolderReport report = check::CheckGameFolder(game.Path());
    const std::vector<screen::ScreenFrame> frames = check::PreviewFrames(report, {7, 5}, {21, 47});
    ASSERT_EQ(frames.size(), 4u) << "case " << i;
    struct Seen {
      std::string text;
      float scale, x, y;
      int32_t centred;
    };
    auto only = [&](size_t frame) -> Seen {
      if (frames[frame].lines.size() != 1)
        return {"(" + std::to_string(frames[frame].lines.size()) + " lines)", 0, 0, 0, 0};
      const screen::ScreenLine& line = frames[frame].lines[0];
      return {line.text, line.scaleY, line.x, line.y, line.centred};
    };
    const Seen game0 = only(0), real = only(1), on = only(3);
    EXPECT_EQ(game0.text, "~g~Game Clock: ~y~07:05") << "case " << i;
    EXPECT_EQ(real.text, "~r~Real Clock: ~y~21:47") << "case " << i;
    for (const Seen& clock : {game0, real}) {
      EXPECT_EQ(clock.x, cases[i].x) << "case " << i;
      EXPECT_EQ(clock.y, cases[i].y) << "case " << i;
      EXPECT_EQ(clock.scale, 0.3f) << "case " << i;
      EXPECT_EQ(clock.centred, 0) << "case " << i;
    }
    EXPECT_TRUE(frames[2].lines.empty()) << "case " << i << ": the hidden mode draws nothing";
    EXPECT_EQ(on.text, "HaltGlimmer Mod ~g~ON") << "case " << i;
    EXPECT_EQ(on.scale, 0.5f);
    EXPECT_EQ(on.centred, 1);
    EXPECT_EQ(on.x, 0.5f);
    EXPECT_EQ(on.y, 0.94f);
  }
}

}  // namespace
}  // namespace tarquel::test
