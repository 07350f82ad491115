// A window of ours tested as a player uses it: Xvfb, Wine, xdotool and import.
#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace tarquel::test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kPollInterval{20};
// Generous for one X client or for Xvfb to start: they take a few milliseconds, but the tests
// run beside each other on two cores.
constexpr milliseconds kClientTimeout{10'000};
constexpr milliseconds kServerStartTimeout{10'000};
constexpr milliseconds kServerStopTimeout{5'000};
// Stopping a prefix's wineserver takes about a second; making a new prefix is not part of it.
constexpr milliseconds kPrefixStopTimeout{60'000};
// Another test's run holds the prefix for as long as its window is tested.
constexpr milliseconds kPrefixLockTimeout{300'000};

std::string Describe(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The test's own environment with `set` replacing or adding variables.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& set) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const auto& [setName, value] : set) replaced = replaced || setName == name;
    if (!replaced) result.push_back(variable);
  }
  for (const auto& [name, value] : set) result.push_back(name + "=" + value);
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// An anonymous file for a child's output: read back at any time, never full, never left behind.
int NewOutputFile(const char* name) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error(std::string("memfd_create: ") + std::strerror(errno));
  return fd;
}

std::string ReadOutput(int fd) {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
    offset += got;
  }
  return text;
}

// Starts `command` (looked up in PATH) with `environment`, its standard input /dev/null and its
// output into `outputFd`, and `passFd` as its descriptor 3 when given. It leads a process group of
// its own, so that what it starts can be killed with it, and it is killed if the test dies.
pid_t Spawn(std::vector<std::string> command, std::vector<std::string> environment, int outputFd, int passFd = -1) {
  std::vector<char*> argv = Pointers(command);
  std::vector<char*> envp = Pointers(environment);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // Only async-signal-safe calls until exec.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int nothing = open("/dev/null", O_RDONLY);
    dup2(nothing, 0);
    dup2(outputFd, 1);
    dup2(outputFd, 2);
    if (passFd == 3) {
      fcntl(3, F_SETFD, 0);
    } else if (passFd >= 0) {
      dup2(passFd, 3);
    }
    execvpe(argv[0], argv.data(), envp.data());
    const char message[] = "cannot run ";
    (void)!write(2, message, sizeof message - 1);
    (void)!write(2, argv[0], std::strlen(argv[0]));
    (void)!write(2, "\n", 1);
    _exit(127);
  }
  // Also here, so that the group exists before the parent may kill it.
  setpgid(pid, pid);
  return pid;
}

int ExitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// The child's exit status once it has ended, or nullopt at `deadline`.
std::optional<int> WaitUntil(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int raw = 0;
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) return ExitStatus(raw);
    if (done < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Kills the child and its process group, and reaps it.
void KillGroup(pid_t pid) {
  kill(-pid, SIGKILL);
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
  }
}

struct CommandRun {
  int status = -1;
  std::string output;
};

// Runs `command` to its end; throws if it takes longer than `timeout`.
CommandRun RunCommand(const std::vector<std::string>& command,
                      const std::vector<std::pair<std::string, std::string>>& set, milliseconds timeout) {
  const int output = NewOutputFile("command-output");
  const pid_t pid = Spawn(command, EnvironmentWith(set), output);
  const std::optional<int> status = WaitUntil(pid, Clock::now() + timeout);
  if (!status) KillGroup(pid);
  CommandRun run{status.value_or(-1), ReadOutput(output)};
  close(output);
  if (!status) {
    throw std::runtime_error(Describe(command) + " did not end within " + std::to_string(timeout.count()) +
                             " ms; it printed:\n" + run.output);
  }
  return run;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks the display itself: it takes the first number whose lock no other server holds and
  // writes it to the descriptor given, once it accepts clients. Probing for a free number first
  // would race with anyone else starting a server meanwhile.
  serverOutput_ = NewOutputFile("xvfb-output");
  int numberPipe[2];
  if (pipe2(numberPipe, O_CLOEXEC) != 0) {
    close(serverOutput_);
    throw std::runtime_error("pipe2: " + std::string(std::strerror(errno)));
  }
  const std::vector<std::string> command = {"Xvfb",     "-displayfd",  "3",           "-screen",
                                            "0",        "1280x720x24", "-nolisten",   "tcp",
                                            "-ardelay", "300",         "-arinterval", "100"};
  try {
    server_ = Spawn(command, EnvironmentWith({}), serverOutput_, numberPipe[1]);
  } catch (...) {
    close(numberPipe[0]);
    close(numberPipe[1]);
    close(serverOutput_);
    throw;
  }
  close(numberPipe[1]);

  std::string number;
  const Clock::time_point deadline = Clock::now() + kServerStartTimeout;
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    pollfd ready{numberPipe[0], POLLIN, 0};
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) break;
    char buffer[16];
    const ssize_t got = read(numberPipe[0], buffer, sizeof buffer);
    if (got <= 0) break;  // the server ended
    number.append(buffer, static_cast<size_t>(got));
  }
  close(numberPipe[0]);
  if (number.find('\n') == std::string::npos) {
    KillGroup(server_);
    const std::string output = ReadOutput(serverOutput_);
    close(serverOutput_);
    throw std::runtime_error(Describe(command) + " did not start; it printed:\n" + output);
  }
  name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() {
  kill(server_, SIGTERM);
  if (!WaitUntil(server_, Clock::now() + kServerStopTimeout)) KillGroup(server_);
  close(serverOutput_);
}

std::string VirtualDisplay::RunClient(const std::vector<std::string>& command) const {
  const CommandRun run = RunCommand(command, {{"DISPLAY", name_}}, kClientTimeout);
  if (run.status != 0) {
    throw std::runtime_error(Describe(command) + " on display " + name_ + " failed with status " +
                             std::to_string(run.status) + "; it printed:\n" + run.output);
  }
  return run.output;
}

std::vector<std::string> VirtualDisplay::VisibleWindows(const std::string& title) const {
  const std::vector<std::string> command = {"xdotool", "search", "--onlyvisible", "--name", title};
  const CommandRun run = RunCommand(command, {{"DISPLAY", name_}}, kClientTimeout);
  // Status 1 with nothing printed: no such window (yet).
  if (run.status != 0 && !(run.status == 1 && run.output.empty())) {
    throw std::runtime_error(Describe(command) + " on display " + name_ + " failed with status " +
                             std::to_string(run.status) + "; it printed:\n" + run.output);
  }
  std::vector<std::string> windows;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) windows.push_back(line);
  }
  return windows;
}

void VirtualDisplay::Focus(const std::string& window) const { RunClient({"xdotool", "windowfocus", "--sync", window}); }

void VirtualDisplay::SendKey(const char* action, const std::string& keysym) const {
  // xdotool skips a key name it does not know with a note and status 0: the key would go unsent.
  const std::string output = RunClient({"xdotool", action, keysym});
  if (output.find("No such key name") != std::string::npos) {
    throw std::runtime_error("xdotool " + std::string(action) + " " + keysym + ": " + output);
  }
}

void VirtualDisplay::KeyDown(const std::string& keysym) const { SendKey("keydown", keysym); }

void VirtualDisplay::KeyUp(const std::string& keysym) const { SendKey("keyup", keysym); }

milliseconds VirtualDisplay::HoldKey(const std::string& keysym, milliseconds duration) const {
  const Clock::time_point start = Clock::now();
  KeyDown(keysym);
  std::this_thread::sleep_for(duration);
  KeyUp(keysym);
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

void VirtualDisplay::MovePointer(const std::string& window, int x, int y) const {
  RunClient({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y)});
}

void VirtualDisplay::Click(const std::string& window, int x, int y) const {
  MovePointer(window, x, y);
  RunClient({"xdotool", "mousedown", "1"});
  RunClient({"xdotool", "mouseup", "1"});
}

void VirtualDisplay::Drag(const std::string& window, std::pair<int, int> from, std::pair<int, int> to,
                          int steps) const {
  MovePointer(window, from.first, from.second);
  RunClient({"xdotool", "mousedown", "1"});
  for (int step = 1; step <= steps; ++step) {
    MovePointer(window, from.first + (to.first - from.first) * step / steps,
                from.second + (to.second - from.second) * step / steps);
  }
  RunClient({"xdotool", "mouseup", "1"});
}

std::string VirtualDisplay::Title(const std::string& window) const {
  std::string title = RunClient({"xdotool", "getwindowname", window});
  if (!title.empty() && title.back() == '\n') title.pop_back();
  return title;
}

Picture VirtualDisplay::Screenshot(const std::string& window, const fs::path& png) const {
  RunClient({"import", "-window", window, png.string()});
  std::optional<Picture> picture = ReadPng(png.string());
  if (!picture) throw std::runtime_error("the screenshot " + png.string() + " is no PNG libpng reads");
  return std::move(*picture);
}

WineProgram::WineProgram(const VirtualDisplay& display, const fs::path& wineRun, const fs::path& prefix,
                         const fs::path& program, const std::vector<std::string>& arguments)
    : display_(display), wineRun_(wineRun), prefix_(prefix) {
  fs::create_directories(prefix_.parent_path());
  const std::string lockPath = prefix_.string() + ".display-lock";
  prefixLock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (prefixLock_ < 0) throw std::runtime_error("cannot open " + lockPath + ": " + std::strerror(errno));
  try {
    const Clock::time_point deadline = Clock::now() + kPrefixLockTimeout;
    while (flock(prefixLock_, LOCK_EX | LOCK_NB) != 0) {
      if (Clock::now() >= deadline) throw std::runtime_error("another run held " + lockPath + " for too long");
      std::this_thread::sleep_for(milliseconds(100));
    }
    // A server left by a run that died would still show windows on that run's display.
    StopPrefix();
    output_ = NewOutputFile("wine-program-output");
    std::vector<std::string> command = {wineRun_.string(), program.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    process_ = Spawn(
        command, EnvironmentWith({{"TARQUEL_WINEPREFIX", prefix_.string()}, {"TARQUEL_WINE_DISPLAY", display_.Name()}}),
        output_);
  } catch (...) {
    if (output_ >= 0) close(output_);
    close(prefixLock_);
    throw;
  }
}

WineProgram::~WineProgram() {
  if (!reaped_) KillGroup(process_);
  try {
    StopPrefix();
  } catch (const std::exception&) {
    // Nothing more to do from a destructor: the next run stops the server first.
  }
  close(output_);
  close(prefixLock_);
}

void WineProgram::StopPrefix() const {
  const std::vector<std::string> command = {wineRun_.string(), "--stop"};
  const CommandRun run = RunCommand(command, {{"TARQUEL_WINEPREFIX", prefix_.string()}}, kPrefixStopTimeout);
  if (run.status != 0) {
    throw std::runtime_error(Describe(command) + " for " + prefix_.string() + " failed with status " +
                             std::to_string(run.status) + "; it printed:\n" + run.output);
  }
}

std::string WineProgram::WaitForWindow(const std::string& title, milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    if (!reaped_) {
      status_ = WaitUntil(process_, Clock::now());
      reaped_ = status_.has_value();
    }
    if (reaped_) {
      throw std::runtime_error("the program ended with status " + std::to_string(status_.value_or(-1)) +
                               " before a window \"" + title + "\" showed; it printed:\n" + Output());
    }
    const std::vector<std::string> windows = display_.VisibleWindows(title);
    if (!windows.empty()) return windows.front();
    if (Clock::now() >= deadline) {
      throw std::runtime_error("no window \"" + title + "\" showed on " + display_.Name() + " within " +
                               std::to_string(timeout.count()) + " ms; the program printed:\n" + Output());
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
}

std::optional<int> WineProgram::Wait(milliseconds timeout) {
  if (reaped_) return status_;
  status_ = WaitUntil(process_, Clock::now() + timeout);
  if (!status_) KillGroup(process_);
  reaped_ = true;
  return status_;
}

std::string WineProgram::Output() const { return ReadOutput(output_); }

std::string WindowsPath(const fs::path& path) { return "Z:" + fs::absolute(path).string(); }

}  // namespace tarquel::test
