// One of our programs run as a player runs it, from a folder of their own, with what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace tarquel::test {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// What AddressSanitizer says once of a program that switches stacks, as the emulator's scripts do:
// the sanitizer's note, not the program's output.
inline std::string WithoutSanitizerNotes(std::string text) {
  const std::string note = "WARNING: ASan doesn't fully support makecontext/swapcontext";
  for (size_t at; (at = text.find(note)) != std::string::npos;) {
    const size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', at);
    text.erase(begin, end == std::string::npos ? std::string::npos : end - begin + 1);
  }
  return text;
}

// Runs `program` (under Wine through `wineRun`, when one is given) with `args` in `directory`,
// its output in files there, and no input; `environment` ("NAME=value") adds to its environment.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& directory, const std::string& wineRun = "",
                             const std::vector<std::string>& environment = {}) {
  const std::filesystem::path out = directory / ".out", err = directory / ".err";
  std::string command = "cd " + ShellQuote(directory.string()) + " && ";
  if (!environment.empty()) command += "env";
  for (const std::string& variable : environment) command += " " + ShellQuote(variable);
  if (!environment.empty()) command += " ";
  if (!wineRun.empty()) command += ShellQuote(wineRun) + " ";
  command += ShellQuote(program);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFileBytes(out);
  run.err = WithoutSanitizerNotes(ReadFileBytes(err));
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace tarquel::test
