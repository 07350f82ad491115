// What stops the emulator from running the game as asked.
//
// What stops the emulator from running the game as asked: a folder it cannot use, a plug-in file
// it cannot load. The programs catch these, say what() and end with status 2.
#pragma once

#include <stdexcept>

namespace tarquel::emu {

class EmulatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A plug-in file that cannot be loaded; what() says which and why in words ("cannot load x.asi:
// not found").
class PluginLoadError : public EmulatorError {
 public:
  using EmulatorError::EmulatorError;
};

}  // namespace tarquel::emu
