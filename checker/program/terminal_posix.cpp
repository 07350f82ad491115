// What the checker asks of a terminal, off Windows.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "checker/program/terminal.h"

namespace tarquel::check {

bool StdoutTakesColour() {
  // Read once, from main, before the program has any other thread that could change them.
  if (std::getenv("NO_COLOR") != nullptr) return false;  // NOLINT(concurrency-mt-unsafe)
  const char* term = std::getenv("TERM");                // NOLINT(concurrency-mt-unsafe)
  if (term == nullptr || std::strcmp(term, "dumb") == 0) return false;
  return isatty(STDOUT_FILENO) == 1;
}

// A terminal here outlives the programs run in it.
bool ConsoleClosesAtExit() { return false; }

}  // namespace tarquel::check
