// How the shared parts say that something could not be done: a Problem.
//
// How the shared parts say that something could not be done: a Problem, which says what went
// wrong in words a player can act on, and holds nothing when all went well.
#pragma once

#include <optional>
#include <string>

namespace tarquel {

using Problem = std::optional<std::string>;

}  // namespace tarquel
