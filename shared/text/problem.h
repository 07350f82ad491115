// How the tools say what went wrong: a Problem from the shared parts, a UsageError in the programs.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tarquel {

// What a shared part could not do, in words a player can act on; nothing when all went well.
using Problem = std::optional<std::string>;

// A command line a program cannot take; what() says why. Each program's main catches it, prints
// it with the usage, and ends with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarquel
