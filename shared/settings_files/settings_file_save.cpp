// A settings file saved so that a failure at any point loses nothing.
#include "shared/settings_files/settings_file_save.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#include "shared/settings_files/settings_file_replacement.h"

namespace tarquel::profile {
namespace {

namespace fs = std::filesystem;

// A path as a message names it: in UTF-8 on every platform.
std::string Shown(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// A name beside the file for the new bytes until they take its name: in the same folder, so that
// the last step is a rename on one drive; random, so that two saves at once never share one.
fs::path TemporaryBeside(const fs::path& path) {
  std::random_device random;
  fs::path temp = path;
  temp += "." + std::to_string(random()) + ".tmp";
  return temp;
}

}  // namespace

Problem SaveSettingsFile(const fs::path& path, std::string_view bytes) {
  const std::string shown = Shown(path);
  std::error_code error;
  const fs::path folder = path.parent_path();
  if (!folder.empty()) {
    fs::create_directories(folder, error);
    if (error) {
      return "could not make the folder " + Shown(folder) + " for " + shown + " (" + error.message() +
             "): nothing was saved";
    }
  }

  const fs::file_status status = fs::status(path, error);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(status)) {
    return shown + " is " + (fs::is_directory(status) ? "a folder" : "something other than a file") +
           ", not a settings file: nothing was saved. Move it out of the way, then save again";
  }
  fs::path backup = path;
  backup += ".bak";
  if (exists) {
    if (Problem refused = WhyNotReplaceable(path, shown)) return refused;
    if (fs::exists(backup, error)) {
      if (Problem refused = WhyNotReplaceable(backup, Shown(backup))) return refused;
    }
  }

  const fs::path temp = TemporaryBeside(path);
  if (Problem failed = WriteThrough(temp, bytes, path, shown)) return failed;
  std::error_code ignored;
  if (exists) {
    // A copy, made as the file itself is saved: the file keeps its name with whole bytes in it at
    // every moment, and the .bak is whole too.
    std::ifstream in(path, std::ios::binary);
    std::string previous;
    if (in.is_open()) previous.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
      fs::remove(temp, ignored);
      return "could not read " + shown + " to keep it as " + Shown(backup) + ": nothing was saved, it is as it was";
    }
    const fs::path backupTemp = TemporaryBeside(backup);
    Problem failed = WriteThrough(backupTemp, previous, path, shown);
    if (!failed) failed = MoveInPlace(backupTemp, backup, shown);
    if (failed) {
      fs::remove(backupTemp, ignored);
      fs::remove(temp, ignored);
      return failed;
    }
  }
  if (Problem failed = MoveInPlace(temp, path, shown)) {
    fs::remove(temp, ignored);
    return failed;
  }
  return std::nullopt;
}

}  // namespace tarquel::profile
