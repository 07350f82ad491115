// tarquel-check: what the plug-ins will make of a game folder's settings, and their screens.
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "checker/program/terminal.h"
#include "checker/settings_report.h"
#include "common/platform.h"
#include "shared/text/problem.h"

namespace {

using namespace tarquel::check;
using tarquel::UsageError;
using tarquel::screen::ScreenFrame;
using tarquel::screen::WritePng;
using tarquel::screen::WritePreview;

const char kUsage[] =
    "Usage: tarquel-check [GAME_FOLDER] [--png FILE] [--colour auto|always|never] [--no-preview]\n"
    "                     [--game-time HH:MM] [--real-time HH:MM]\n"
    "       tarquel-check --help | --version\n"
    "\n"
    "Reads asi/Tarquel Clock.ini and asi/Tarquel HaltGlimmer.ini in GAME_FOLDER (the current\n"
    "folder if none is given) exactly as the plug-ins will, and tells for every setting what\n"
    "it will be and why, and what will not work as meant. Then it shows where the clock and\n"
    "HaltGlimmer's message land on the screen.\n"
    "\n"
    "  --png FILE          also draw the screens into FILE, a PNG picture\n"
    "  --colour WHEN       colours in the preview: auto (on a terminal), always or never\n"
    "  --no-preview        no screens in the terminal\n"
    "  --game-time HH:MM   the time the game clock shows in the screens (07:05)\n"
    "  --real-time HH:MM   the time the real clock shows in the screens (now)\n"
    "  --help              this text\n"
    "  --version           the version of the checker (and of the plug-ins it came with)\n"
    "\n"
    "Exit status: 0 no warnings, 1 warnings, 2 a folder or settings file cannot be read, the\n"
    "picture cannot be written, or the command line is wrong.\n";

// Only exactly HH:MM is accepted. For example, "7:05" fails the length test, and "24:00" fails the
// range test.
std::optional<ClockTime> ParseTime(const std::string& text) {
  if (text.size() != 5 || text[2] != ':') return std::nullopt;
  for (const size_t i : {0, 1, 3, 4}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const ClockTime time{(text[0] - '0') * 10 + (text[1] - '0'), (text[3] - '0') * 10 + (text[4] - '0')};
  if (time.hours > 23 || time.minutes > 59) return std::nullopt;
  return time;
}

// The computer's local time, as the plug-in reads it.
ClockTime LocalTimeNow() {
  const time_t now = time(nullptr);
  struct tm local {};
  // On failure, the default ClockTime is used.
  if (localtime_s(&local, &now) != 0) return {};
  return {local.tm_hour, local.tm_min};
}

struct Options {
  // An absent folder means the current one; Main passes ".".
  std::optional<std::string> folder, png;
  std::string colour = "auto";
  bool preview = true;
  ClockTime gameTime{7, 5};
  ClockTime realTime;
  bool help = false, version = false;
};

// What is wrong with `option` followed by another option where its value belongs, and, for the
// picture's file, how to name one that starts with '-'.
std::string ValueLeftOut(const std::string& option, const std::string& next) {
  // For example, "--png --no-preview" gives advice to write "./--no-preview".
  return option + " needs a value, not the option " + next +
         (option == "--png" ? " (a file of that name: ./" + next + ")" : std::string());
}

// The command line; throws UsageError for one that cannot be taken.
Options Parse(const std::vector<std::string>& args) {
  Options options;
  // The real time is read first so that --real-time, if given, overrides it.
  options.realTime = LocalTimeNow();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option's value; one that looks like an option is a slip (a value left out), never taken:
    // a file named for the option that follows would be the only trace of it.
    auto value = [&]() -> std::optional<std::string> {
      // A value missing at the end gives nullopt, and each caller reports it in its own words.
      if (i + 1 >= args.size()) return std::nullopt;
      const std::string& next = args[i + 1];
      // The `size() > 1` test lets a lone "-" through as a value.
      if (next.size() > 1 && next[0] == '-') throw UsageError(ValueLeftOut(arg, next));
      // Advancing i here makes the loop skip the value it just consumed.
      return args[++i];
    };
    // Help and version return at once, so any arguments after them are never checked.
    if (arg == "--help" || arg == "-h" || arg == "/?") {
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else if (arg == "--png") {
      options.png = value();
      if (!options.png || options.png->empty()) throw UsageError("--png needs a file name");
    } else if (arg == "--colour" || arg == "--color") {
      const std::optional<std::string> when = value();
      if (!when || (*when != "auto" && *when != "always" && *when != "never"))
        throw UsageError("--colour takes auto, always or never");
      options.colour = *when;
    } else if (arg == "--no-preview") {
      options.preview = false;
    } else if (arg == "--game-time" || arg == "--real-time") {
      const std::optional<std::string> text = value();
      const std::optional<ClockTime> time = text ? ParseTime(*text) : std::nullopt;
      if (!time) throw UsageError(arg + " takes a time such as 07:05");
      (arg == "--game-time" ? options.gameTime : options.realTime) = *time;
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      throw UsageError("unknown option " + arg);
    } else if (options.folder) {
      throw UsageError("one game folder at a time");
    } else {
      options.folder = arg;
    }
  }
  return options;
}

int Main(const std::vector<std::string>& args) {
  // A UsageError thrown here reaches main, which prints the usage text and returns 2.
  const Options options = Parse(args);
  if (options.help) {
    std::cout << kUsage;
    return 0;
  }
  if (options.version) {
    std::cout << "tarquel-check " TARQUEL_VERSION "\n";
    return 0;
  }
  const FolderReport report = CheckGameFolder(options.folder.value_or("."));
  WriteReport(std::cout, report);
  // The report's status, 0, 1 or 2, holds unless writing the picture fails, which raises it to 2.
  int status = report.ExitStatus();
  // Screens are drawn only for a folder that could be checked.
  if (report.folderProblem.empty()) {
    const std::vector<ScreenFrame> frames = PreviewFrames(report, options.gameTime, options.realTime);
    if (options.preview) {
      std::cout << "\n";
      WritePreview(std::cout, frames, options.colour == "always" || (options.colour == "auto" && StdoutTakesColour()));
    }
    if (options.png) {
      if (const tarquel::Problem problem = WritePng(*options.png, frames)) {
        std::cerr << "tarquel-check: " << *problem << "\n";
        status = 2;
      } else {
        std::cout << "\nPicture of the screens: " << *options.png << "\n";
      }
    }
  }
  // The window waits for Enter so its report can be read before the window closes.
  if (ConsoleClosesAtExit()) {
    std::cout << "\nPress Enter to close this window." << std::flush;
    std::cin.get();
  }
  return status;
}

}  // namespace

// Every error path ends in 2, the status the usage text gives for a wrong command line or a
// failure.
int main(int argc, char** argv) {
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& error) {
    std::cerr << "tarquel-check: " << error.what() << "\n\n" << kUsage;
  } catch (const std::exception& error) {
    std::cerr << "tarquel-check: " << error.what() << "\n";
  } catch (...) {
    std::cerr << "tarquel-check: stopped by an error it cannot name\n";
  }
  return 2;
}
