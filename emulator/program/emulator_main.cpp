// tarquel-emulator: the plug-ins in an emulated game, played through a scenario or live.
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "emulator/live/live_play.h"
#include "emulator/live/live_views.h"
#include "emulator/platform/game_session.h"
#include "emulator/platform/plugin_library.h"
#include "emulator/platform/this_platform.h"
#include "emulator/program/script_watchdog.h"
#include "emulator/scenarios/scenario_player.h"
#include "emulator/scenarios/wine_reading_notes.h"
#include "shared/text/plain_text.h"
#include "shared/text/problem.h"

namespace {

using tarquel::UsageError;
using tarquel::emu::GameFolder;
using tarquel::emu::GameSession;
using tarquel::emu::ScriptWatchdog;

// The exit status for anything that could not be used: the command line, a scenario line, a folder
// or a plug-in file, as the last paragraph of kUsage says.
constexpr int kUsageStatus = 2;

const char kUsage[] =
    "tarquel-emulator: plays the Tarquel plug-ins in an emulated game and script host, as the game\n"
    "loads and runs them.\n"
    "\n"
    "  tarquel-emulator run SCENARIO [--game-folder DIR] [--real-clock HH:MM] [--trace] [PLUGIN...]\n"
    "      Plays a scenario file (a text file of what happens when, and what should show: see\n"
    "      scenarios/ and the README) and prints what the screen shows, changes only, and how\n"
    "      many of its expectations failed. --trace prints every call the plug-ins make of the\n"
    "      host instead, frame by frame.\n"
    "\n"
    "  tarquel-emulator play [--game-folder DIR] [--real-clock HH:MM] [--terminal] [--trace FILE]\n"
    "                       [PLUGIN...]\n"
    "      Plays the plug-ins live, about 60 frames a second, until you press Esc: the screen as\n"
    "      they draw it, the world, the keys, and the plug-ins' hot keys as their settings give\n"
    "      them, which work as typed; V gets in or out of the vehicle, S stops it or lets it go,\n"
    "      T hitches or unhitches the trailer, R stops it or lets it go, C puts the game clock an\n"
    "      hour on, G stops the game clock or lets it run. Every key reaches the plug-ins, as in\n"
    "      the game.\n"
    "      The Windows build plays in a window; the Linux build (or --terminal) in the terminal.\n"
    "      A terminal reports key presses only, so there each typed key reaches the plug-ins as a\n"
    "      press and then at once a release; holding a key down repeats that.\n"
    "      --trace FILE writes every call the plug-ins make to FILE as it happens.\n"
    "\n"
    "  tarquel-emulator --help | --version\n"
    "\n"
    "  PLUGIN          a plug-in file, loaded in the order given; with none, both plug-ins of this\n"
    "                  build (the Linux build loads .so files, the Windows build .asi files)\n"
    "  --game-folder   the game's folder, whose asi/ folder holds the plug-ins' settings files;\n"
    "                  without it an empty throwaway folder, so every setting is at its default\n"
    "  --real-clock    the computer's local time the plug-ins read at the start, running on from\n"
    "                  there; without it the computer's own clock\n"
    "  --help          this text\n"
    "  --version       the version of the emulator (the release it belongs to)\n"
    "\n"
    "Exit status: 0 all went well; 1 a plug-in broke a rule of the host (a script that runs 5 s\n"
    "without waiting ends the play at once), an expectation failed, or a plug-in showed nothing all\n"
    "through a scenario that expects nothing; 2 the command line, a scenario line, a folder or a\n"
    "plug-in file could not be used.\n";

// Every command-line problem is reported with the whole usage text after it, on std::cerr.
int Usage(const std::string& problem) {
  std::cerr << "tarquel-emulator: " << problem << "\n\n" << kUsage;
  return kUsageStatus;
}

// The two plug-ins of the build this program belongs to: beside it (as in a folder of one's own),
// else where the build put them.
std::vector<std::filesystem::path> BuildsPlugins() {
  const std::filesystem::path here = tarquel::emu::ProgramPath().parent_path();
  std::vector<std::filesystem::path> plugins;
  // Each build-time path is taken relative to this program's folder.
  for (const char* built : {TARQUEL_BUILDS_CLOCK, TARQUEL_BUILDS_HALTGLIMMER}) {
    const std::filesystem::path relative(built);
    const std::filesystem::path beside = here / relative.filename();
    // A file of the same name beside the program wins. For example, with the program in /a/bin and
    // a build path of ../lib/p.so, /a/bin/p.so is used if it exists, else /a/lib/p.so after
    // lexical normalisation.
    plugins.push_back(std::filesystem::exists(beside) ? beside : (here / relative).lexically_normal());
  }
  return plugins;
}

struct Arguments {
  std::string command;
  std::string scenario;
  std::optional<std::string> gameFolder;
  bool trace = false;
  std::optional<std::string> traceFile;
  bool terminal = false;
  // Set only when --real-clock parsed. An empty result from TimeOfDay means the text is not a time
  // of day.
  std::optional<int32_t> realClock;
  std::vector<std::filesystem::path> plugins;
};

// The arguments; throws UsageError for a command line that cannot be taken.
Arguments Parse(const std::vector<std::string>& args) {
  Arguments parsed;
  if (args.empty()) throw UsageError("say what to do: run or play");
  parsed.command = args[0];
  if (parsed.command != "run" && parsed.command != "play") throw UsageError("no command \"" + parsed.command + "\"");
  // Several options differ between the commands, so this decides which meaning applies.
  const bool run = parsed.command == "run";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Taking a value advances i past it, so the loop's ++i then skips the value. On the last
    // argument it returns nothing and leaves i as it is, which the callers turn into a UsageError.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= args.size()) return std::nullopt;
      return args[++i];
    };
    if (arg == "--game-folder") {
      parsed.gameFolder = value();
      if (!parsed.gameFolder) throw UsageError("--game-folder needs a folder");
    } else if (arg == "--real-clock") {
      const std::optional<std::string> time = value();
      if (!time) throw UsageError("--real-clock needs a time of day, such as 23:58");
      parsed.realClock = tarquel::emu::TimeOfDay(*time);
      if (!parsed.realClock) throw UsageError("--real-clock " + *time + " is not a time of day from 00:00 to 23:59");
    } else if (arg == "--trace" && run) {
      parsed.trace = true;
    } else if (arg == "--trace") {
      parsed.traceFile = value();
      if (!parsed.traceFile) throw UsageError("--trace needs a file to write to");
    } else if (arg == "--terminal" && !run) {
      parsed.terminal = true;
    } else if (arg.starts_with("--")) {
      throw UsageError("no option " + arg + " for " + parsed.command);
    } else if (run && parsed.scenario.empty()) {
      parsed.scenario = arg;
    } else {
      parsed.plugins.emplace_back(arg);
    }
  }
  // Checked after the loop, since the scenario may come after any options.
  if (run && parsed.scenario.empty()) throw UsageError("run needs a scenario file");
  // The build's plug-ins are used only when none is named. The duplicate check below applies to
  // them too.
  if (parsed.plugins.empty()) parsed.plugins = BuildsPlugins();
  // Each pair of plug-ins is compared once, by the names GameSession::PluginName gives and
  // SameName compares, not by path.
  for (size_t i = 0; i < parsed.plugins.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (tarquel::text::SameName(GameSession::PluginName(parsed.plugins[i]),
                                  GameSession::PluginName(parsed.plugins[j])))
        throw UsageError("the plug-in " + GameSession::PluginName(parsed.plugins[i]) +
                         " is named twice on the command line; a game loads each plug-in once");
  return parsed;
}

// Every plug-in file usable, or a line on `std::cerr` for each that is not.
bool PluginsUsable(const std::vector<std::filesystem::path>& plugins) {
  // Every file is checked, not just up to the first failure, so each unusable one is reported in a
  // single run.
  bool usable = true;
  for (const std::filesystem::path& plugin : plugins) {
    try {
      tarquel::emu::PluginLibrary::CheckLoadable(plugin.string());
    } catch (const tarquel::emu::PluginLoadError& error) {
      std::cerr << "tarquel-emulator: " << error.what() << "\n";
      usable = false;
    }
  }
  return usable;
}

// How long one turn of a plug-in's script may last: ScriptWatchdog's limit, or as many
// milliseconds as TARQUEL_EMULATOR_SCRIPT_LIMIT_MS says, for the tests of the watch, which would
// otherwise wait the whole limit on each build.
std::chrono::milliseconds ScriptTurnLimit() {
  // Read before the watch's thread starts, and nothing sets the environment.
  const char* set = std::getenv("TARQUEL_EMULATOR_SCRIPT_LIMIT_MS");  // NOLINT(concurrency-mt-unsafe)
  // Unset, or not a whole positive decimal number of milliseconds, falls back to the default. For
  // example, "250" gives 250 ms, while "250ms" fails the end check and "0" fails ms > 0.
  if (set != nullptr) {
    const std::string text = set;
    int64_t ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (error == std::errc() && end == text.data() + text.size() && ms > 0) return std::chrono::milliseconds(ms);
  }
  return ScriptWatchdog::kDefaultLimit;
}

// A script that never waits holds the game for good: it is named, and the process ends at once,
// since the game's thread will never come back to end it otherwise; the terminal is put back first,
// and a throwaway game folder removed, as the ending would have.
ScriptWatchdog WatchScripts(const GameFolder& folder) {
  const std::chrono::milliseconds limit = ScriptTurnLimit();
  // A whole number of seconds prints as seconds and anything else as milliseconds: 5000 gives "5
  // s" and 1500 gives "1500 ms".
  const std::string lasted =
      limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s" : std::to_string(limit.count()) + " ms";
  // The callback keeps a reference to the folder. Run and Play declare the folder before the
  // watchdog, so the folder is destroyed after it.
  return ScriptWatchdog(tarquel::emu::BoundHost(), limit, [lasted, &folder](const std::string& plugin) {
    tarquel::emu::AbandonView();
    std::cout.flush();
    // Only a throwaway folder is removed; a folder named with --game-folder is left as it is.
    if (folder.Throwaway()) {
      // Out of it first: Windows keeps a process's current directory from being removed.
      std::error_code ignored;
      std::filesystem::current_path(folder.Path().parent_path(), ignored);
      std::filesystem::remove_all(folder.Path(), ignored);
    }
    std::cerr << "tarquel-emulator: stopped: " << plugin << "'s script ran " << lasted
              << " without calling scriptWait, which freezes the game (a script must wait in every frame)\n";
    // EndProcessNow runs no destructor or exit handler, so the view, the output and the folder are
    // dealt with above first.
    tarquel::emu::EndProcessNow(1);
  });
}

std::unique_ptr<GameFolder> MakeGameFolder(const std::optional<std::string>& named) {
  return named ? std::make_unique<GameFolder>(std::filesystem::path(*named)) : std::make_unique<GameFolder>();
}

int Run(const Arguments& args) {
  std::error_code ignored;
  // A folder is caught here so that it gets its own message rather than the generic read failure.
  if (std::filesystem::is_directory(args.scenario, ignored)) {
    std::cerr << "tarquel-emulator: " << args.scenario << " is a folder, not a scenario file\n";
    return kUsageStatus;
  }
  std::ifstream file(args.scenario, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // A scenario file that could not be opened leaves `file` failing, so this check reports it.
  if (!file) {
    std::cerr << "tarquel-emulator: cannot read the scenario file " << args.scenario << "\n";
    return kUsageStatus;
  }
  const std::string name = std::filesystem::path(args.scenario).filename().string();
  try {
    // The scenario is parsed before the plug-ins are checked, so a bad scenario line is reported
    // by its line number first.
    tarquel::emu::Scenario scenario = tarquel::emu::ParseScenario(text.str());
    scenario.file = args.scenario;
    scenario.realClockAtStart = args.realClock;
    if (!PluginsUsable(args.plugins)) return kUsageStatus;
    // The folder is made only after the scenario and the plug-ins have passed, so an earlier
    // failure leaves no throwaway folder behind.
    const std::unique_ptr<GameFolder> folder = MakeGameFolder(args.gameFolder);
    const tarquel::emu::ScenarioCast cast{args.plugins, folder.get()};
    tarquel::emu::CheckScenario(scenario, cast);
    std::cout << "Playing " << name << " in "
              << (folder->Throwaway() ? "a throwaway game folder" : "the game folder " + folder->Path().string())
              << "\n";
    // Declared after the folder so that it is destroyed first, and kept alive for the whole play.
    const ScriptWatchdog watchdog = WatchScripts(*folder);
    tarquel::emu::WineReadingNoteTeller notes(std::cerr, tarquel::emu::HostIsWine());
    const int status = tarquel::emu::PlayScenario(scenario, cast, std::cout, std::cerr, args.trace,
                                                  tarquel::emu::Host::Keep::LastFrame, &notes);
    std::cout.flush();
    return status;
  } catch (const tarquel::emu::ScenarioError& error) {
    // ScenarioError from parsing or from checking is printed as file:line: reason and counts as a
    // usage status.
    std::cerr << args.scenario << ":" << error.Line() << ": " << error.Reason() << "\n";
    return kUsageStatus;
  }
}

int Play(const Arguments& args) {
  if (!PluginsUsable(args.plugins)) return kUsageStatus;
  const std::unique_ptr<GameFolder> folder = MakeGameFolder(args.gameFolder);
  std::ofstream traceFile;
  if (args.traceFile) {
    // The file is truncated, so each play writes a fresh trace.
    traceFile.open(*args.traceFile, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      std::cerr << "tarquel-emulator: cannot write the trace to " << *args.traceFile << "\n";
      return kUsageStatus;
    }
  }
  tarquel::emu::GameSession session(folder->Path(), 0, true);
  if (args.realClock) session.host().SetRealClock(*args.realClock);
  const ScriptWatchdog watchdog = WatchScripts(*folder);
  tarquel::emu::WineReadingNoteTeller notes(std::cerr, tarquel::emu::HostIsWine());
  // Each plug-in's name is given to the notes before any plug-in is loaded.
  for (const std::filesystem::path& plugin : args.plugins)
    notes.BeforeLoad(folder->Path(), GameSession::PluginName(plugin));
  // Loaded before the view starts, so that a file that cannot be loaded is said on a plain console.
  tarquel::emu::LivePlay play(session, args.plugins, args.traceFile ? &traceFile : nullptr);
  const int status =
      args.terminal ? tarquel::emu::PlayInTerminal(play, std::cerr) : tarquel::emu::PlayInDefaultView(play, std::cerr);
  // Unloading runs before the violations are read, because detaching and unloading can add
  // violations of their own.
  session.UnloadAll();
  for (const std::string& violation : session.host().Violations()) std::cerr << "violation: " << violation << "\n";
  // A non-zero status from the view takes precedence; otherwise any violation makes the exit
  // status 1.
  if (status != 0) return status;
  return session.host().Violations().empty() ? 0 : 1;
}

int Main(const std::vector<std::string>& args) {
  // --help, -h and --version are honoured anywhere on the line, before parsing, so "run x --help"
  // prints the help and exits with 0.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "tarquel-emulator " TARQUEL_VERSION "\n";
      return 0;
    }
  }
  // Parse throws UsageError, which main turns into the usage text and status 2.
  const Arguments arguments = Parse(args);
  return arguments.command == "run" ? Run(arguments) : Play(arguments);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // argv[0] is dropped, so args[0] is the command.
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    // Prints the problem with the usage text and returns kUsageStatus.
    return Usage(error.what());
  } catch (const std::exception& error) {
    std::cerr << "tarquel-emulator: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "tarquel-emulator: stopped by an error it cannot name\n";
  }
  // Reached only after another exception has been reported on std::cerr; it also exits with status
  // 2.
  return kUsageStatus;
}
