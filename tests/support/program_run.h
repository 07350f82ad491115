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

// Runs `program` (under Wine through `wineRun`, when one is given) with `args` in `directory`,
// its output in files there, and no input.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::filesystem::path& directory, const std::string& wineRun = "") {
  const std::filesystem::path out = directory / ".out", err = directory / ".err";
  std::string command = "cd " + ShellQuote(directory.string()) + " && ";
  if (!wineRun.empty()) command += ShellQuote(wineRun) + " ";
  command += ShellQuote(program);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFileBytes(out);
  run.err = ReadFileBytes(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace tarquel::test
