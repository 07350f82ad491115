// tarquel-emulator play in a terminal under tmux, tried as a person would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/program_run.h"

namespace tarquel::test {
namespace {

// What a command printed, and whether it ran at all.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A tmux server of the test's own, with one window of 100 by 30 (or the size given) running
// `command`; what it writes to its standard error (a sanitizer's notes among it) and its exit
// status land in files, off the screen.
class TmuxTerminal {
 public:
  explicit TmuxTerminal(const std::string& command, int columns = 100, int rows = 30)
      : socket_(NewSocketName()),
        statusFile_(std::filesystem::temp_directory_path() / (socket_ + ".status")),
        errorFile_(std::filesystem::temp_directory_path() / (socket_ + ".err")) {
    std::filesystem::remove(statusFile_);
    const std::string run = command + " 2>" + ShellQuote(errorFile_.string()) + "; echo $? > " +
                            ShellQuote(statusFile_.string()) + "; sleep 600";
    const std::string started = Output(Tmux() + " new-session -d -x " + std::to_string(columns) + " -y " +
                                       std::to_string(rows) + " " + ShellQuote(run));
    if (!started.empty()) throw std::runtime_error("tmux did not start: " + started);
  }
  ~TmuxTerminal() {
    Output(Tmux() + " kill-server");
    std::filesystem::remove(statusFile_);
    std::filesystem::remove(errorFile_);
  }

  // What the command wrote to its standard error.
  std::string Errors() const { return ReadFileBytes(errorFile_); }

  // The screen as text; with `escapes`, its colours as the terminal's escape sequences.
  std::string Screen(bool escapes = false) const {
    return Output(Tmux() + " capture-pane -p" + (escapes ? " -e" : "") + " -t 0");
  }
  // Keys by tmux's names: "PPage", "F12", "Escape".
  void SendKeys(const std::string& keys) const { Output(Tmux() + " send-keys -t 0 " + keys); }
  // The size the program sees, "40 by 10", as tmux gives it.
  std::string Size() const {
    std::string size = Output(Tmux() + " display-message -p -t 0 '#{pane_width} by #{pane_height}'");
    while (!size.empty() && size.back() == '\n') size.pop_back();
    return size;
  }
  // Whether the terminal shows its alternate screen, as a full-screen program has it while it runs.
  bool AlternateScreen() const {
    return Output(Tmux() + " display-message -p -t 0 '#{alternate_on}'").starts_with("1");
  }
  void Resize(int columns, int rows) const {
    Output(Tmux() + " resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // Polls the screen until `pattern` is on it; the screen at the end either way.
  std::string WaitFor(const std::regex& pattern, std::chrono::seconds timeout, bool escapes = false) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::string screen;
    do {
      screen = Screen(escapes);
      if (std::regex_search(screen, pattern)) return screen;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return screen;
  }

  // The command's exit status once it has ended.
  std::optional<int> ExitStatus(std::chrono::seconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      const std::string status = ReadFileBytes(statusFile_);
      if (!status.empty()) return std::atoi(status.c_str());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }

 private:
  // A server told to quit goes on a moment after `kill-server` returns; a new terminal on the
  // same socket would reach the dying server, so each terminal has a socket of its own.
  static std::string NewSocketName() {
    static int made = 0;
    return "tarquel-live-" + std::to_string(getpid()) + "-" + std::to_string(++made);
  }
  std::string Tmux() const { return "tmux -L " + socket_; }

  std::string socket_;
  std::filesystem::path statusFile_, errorFile_;
};

TEST(LivePlayInATerminal, ShowsTheClockTakesTheHotKeysAndQuitsWithEsc) {
  // ncurses holds a lone Esc back for as long as ESCDELAY says, in case a key's escape sequence
  // follows; this terminal asks for 10 s, and Esc must still quit at once.
  TmuxTerminal terminal("ESCDELAY=10000 " + ShellQuote(TARQUEL_EMULATOR_PROGRAM) +
                        " play --terminal --real-clock 23:59");
  const auto timeout = std::chrono::seconds(15);

  // The game clock 2 s after the start: green and yellow cells in the screen's top row, at its
  // right, and the line spelt out under the screen.
  std::string screen = terminal.WaitFor(std::regex("Game Clock: 12:0[0-9]"), timeout);
  ASSERT_TRUE(std::regex_search(screen, std::regex(R"(\n  at 89 % across, 1 % down)"))) << screen;
  const std::string coloured = terminal.Screen(true);
  EXPECT_TRUE(std::regex_search(coloured, std::regex(R"(\|[^\n]*\x1b\[(\d+;)*42m[^\n]*\x1b\[(\d+;)*43m)")))
      << "no green then yellow cells on the screen:\n"
      << coloured;

  terminal.SendKeys("PPage");
  // The computer's clock as --real-clock set it, a few seconds on: still that minute, or the next.
  screen = terminal.WaitFor(std::regex(R"(Real Clock: \d\d:\d\d)"), timeout);
  ASSERT_TRUE(std::regex_search(screen, std::regex(R"(Real Clock: (23:59|00:00))"))) << screen;
  EXPECT_NE(screen.find("Page Up pressed"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Page Up released"), std::string::npos) << "a terminal's key is a press and a release\n"
                                                                << screen;

  terminal.SendKeys("F12");
  screen = terminal.WaitFor(std::regex("HaltGlimmer Mod OFF"), timeout);
  EXPECT_NE(screen.find("HaltGlimmer Mod OFF"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Real Clock"), std::string::npos) << "F12 must leave the clock as it was\n" << screen;

  // A world key: in the vehicle, and stopped, with HaltGlimmer off: no lights.
  terminal.SendKeys("v s");
  screen = terminal.WaitFor(std::regex(R"(player +in vehicle 15106\n[^\n]*vehicle +stopped)"), timeout);
  EXPECT_TRUE(std::regex_search(screen, std::regex(R"(brake lights set +none)"))) << screen;

  terminal.SendKeys("Escape");
  EXPECT_EQ(terminal.ExitStatus(std::chrono::seconds(5)), 0) << "Esc did not quit within 5 s; the screen:\n"
                                                             << terminal.Screen() << terminal.Errors();
}

// A script that never waits would freeze the game: play names its plug-in once its turn has lasted
// the limit (cut from 5 s here) and ends with status 1, the terminal put back as it was first.
TEST(LivePlayInATerminal, AScriptThatNeverWaitsEndsThePlayWithTheTerminalPutBack) {
  TmuxTerminal terminal("TARQUEL_EMULATOR_SCRIPT_LIMIT_MS=300 " + ShellQuote(TARQUEL_EMULATOR_PROGRAM) +
                        " play --terminal " + ShellQuote(TARQUEL_SPINNER_PLUGIN));
  EXPECT_EQ(terminal.ExitStatus(std::chrono::seconds(15)), 1) << terminal.Screen() << terminal.Errors();
  EXPECT_EQ(WithoutSanitizerNotes(terminal.Errors()),
            "tarquel-emulator: stopped: Tarquel Spinner's script ran 300 ms without calling scriptWait, which freezes "
            "the game (a script must wait in every frame)\n");
  EXPECT_FALSE(terminal.AlternateScreen()) << "the terminal was left as the view had it";
}

// The screen's words, one space between each, as a reader takes them in whatever lines they stand.
std::string Words(const std::string& screen) {
  std::istringstream in(screen);
  std::string words;
  for (std::string word; in >> word;) words += (words.empty() ? "" : " ") + word;
  return words;
}

// However small the terminal, it says in whole words how large the view needs it, the longest
// saying that fits; made large enough, it plays.
TEST(LivePlayInATerminal, SaysInWholeWordsHowLargeItNeedsTheTerminal) {
  const struct {
    int columns, rows;
    std::string says;  // "SIZE" stands for the terminal's own size
  } cases[] = {
      {40, 10,
       "The terminal is too small for live play: make it at least 80 columns by 24 rows (it is SIZE). Esc quits."},
      {79, 24,
       "The terminal is too small for live play: make it at least 80 columns by 24 rows (it is SIZE). Esc quits."},
      {12, 3, "Needs 80x24"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " by " + std::to_string(c.rows));
    TmuxTerminal terminal(ShellQuote(TARQUEL_EMULATOR_PROGRAM) + " play --terminal", c.columns, c.rows);
    std::string says = c.says;
    if (const size_t at = says.find("SIZE"); at != std::string::npos) says.replace(at, 4, terminal.Size());
    const std::string screen = terminal.WaitFor(std::regex("80"), std::chrono::seconds(15));
    EXPECT_EQ(Words(screen), says) << "the screen:\n" << screen;
    if (&c == &cases[0]) {
      terminal.Resize(100, 30);
      EXPECT_NE(terminal.WaitFor(std::regex("Tarquel emulator:"), std::chrono::seconds(15)).find("Tarquel emulator:"),
                std::string::npos)
          << "made large enough, the view does not show";
    }
    terminal.SendKeys("Escape");
    EXPECT_EQ(terminal.ExitStatus(std::chrono::seconds(15)), 0) << terminal.Screen() << terminal.Errors();
  }
}

// The panel names the hot keys the settings give, and says of one that can never fire that it
// does not.
TEST(LivePlayInATerminal, NamesTheHotKeysTheSettingsGive) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarquel-live-keys-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "asi");
  std::ofstream(folder / "asi/Tarquel Clock.ini") << "[Settings]\r\nSwitchClockKey=36\r\n";
  std::ofstream(folder / "asi/Tarquel HaltGlimmer.ini") << "[Settings]\r\nDisableKey=300\r\n";
  {
    TmuxTerminal terminal(ShellQuote(TARQUEL_EMULATOR_PROGRAM) + " play --terminal --game-folder " +
                          ShellQuote(folder.string()));
    const auto timeout = std::chrono::seconds(15);
    const std::string screen = terminal.WaitFor(std::regex("Game Clock: 12:0[0-9]"), timeout);
    EXPECT_TRUE(std::regex_search(screen, std::regex(R"(Home +Tarquel Clock)"))) << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex(R"(code 300 \(never fires\) +Tarquel HaltGlimmer)"))) << screen;
    EXPECT_EQ(screen.find("Page Up"), std::string::npos) << "Page Up is no hot key here\n" << screen;
    terminal.SendKeys("Escape");
    EXPECT_EQ(terminal.ExitStatus(timeout), 0) << terminal.Screen() << terminal.Errors();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarquel::test
