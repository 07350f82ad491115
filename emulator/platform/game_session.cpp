// The game as the emulator runs it: a game folder, and the host with plug-ins loaded into it.
#include "emulator/platform/game_session.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <random>
#include <stdexcept>

#include "emulator/platform/emulator_error.h"
#include "emulator/platform/this_platform.h"
#include "shared/text/plain_text.h"

namespace tarquel::emu {

namespace {

// Only one session may drive the one host at a time.
bool sessionRunning = false;

}  // namespace

GameFolder::GameFolder() : throwaway_(true) {
  // A name no other folder has: create_directory fails on one that exists, so try again.
  static std::mt19937_64 names{std::random_device{}()};
  // The loop stops at the first candidate created, or after 100 collisions.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    char digits[17] = "";
    // The random 64-bit value is written in hex, at most 16 digits, so it fits the buffer; the
    // name is cut at end.ptr, so no terminator is needed. A value of 0xff gives "tarquel-game-ff".
    const std::to_chars_result end = std::to_chars(digits, digits + 16, names(), 16);
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("tarquel-game-" + std::string(digits, end.ptr));
    // create_directory returns false when the folder exists, which triggers the next attempt;
    // other failures throw.
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw EmulatorError("cannot make a game folder");
  std::filesystem::create_directory(path_ / "asi");
}

GameFolder::GameFolder(const std::filesystem::path& existing) {
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false rather than an
  // exception.
  if (!std::filesystem::is_directory(existing, error))
    throw EmulatorError("the game folder " + existing.string() + " is not a folder that exists");
  path_ = std::filesystem::absolute(existing);
}

GameFolder::~GameFolder() {
  // throwaway_ is false for a folder the user names, so only a throwaway folder is removed.
  if (!throwaway_) return;
  std::error_code ignored;
  // Errors are swallowed so the destructor never throws; a failed removal leaves the folder
  // behind.
  std::filesystem::remove_all(path_, ignored);
}

void GameFolder::WriteSettings(const std::string& fileName, const std::string& content) const {
  // A user's folder may lack asi/, so it is made here; an existing asi/ is not an error.
  std::filesystem::create_directories(path_ / "asi");
  std::ofstream file(path_ / "asi" / fileName, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The stream state is checked after the write, which also catches a file that failed to open.
  if (!file) throw EmulatorError("cannot write settings file " + fileName);
}

void GameFolder::RemoveSettings(const std::string& fileName) const {
  std::error_code ignored;
  std::filesystem::remove(path_ / "asi" / fileName, ignored);
}

GameSession::GameSession(const std::filesystem::path& gameFolder, uint32_t startTick, bool realTime) {
  // sessionRunning is set only at the end, so a constructor that throws leaves the host free for
  // the next session.
  if (sessionRunning) throw std::logic_error("one game session at a time: the host is one");
  std::error_code ignored;
  // Remembered before the process enters the game folder, so Load resolves relative paths against
  // where the program started.
  startDirectory_ = std::filesystem::current_path(ignored);
  Host& host = BoundHost();
  host.Reset(startTick, realTime);
  host.SetCurrentDirectory(gameFolder.string());
  host.SetWindowsDirectory((gameFolder / "windows").string());
  // The directory returned here is restored in the destructor.
  previousProcessDirectory_ = EnterGameFolder(gameFolder.string());
  sessionRunning = true;
}

GameSession::~GameSession() {
  // Plug-ins are unloaded before the process leaves the game folder, so their detach runs with the
  // game folder current.
  UnloadAll();
  LeaveGameFolder(previousProcessDirectory_);
  Host& host = BoundHost();
  // What observes the host may go before the next session.
  host.SetEventObserver(nullptr);
  host.SetFrameObserver(nullptr);
  // Cleared last, after the observers, so a new session cannot start while this one still holds
  // the host.
  sessionRunning = false;
}

std::string GameSession::PluginName(const std::filesystem::path& file) { return file.stem().string(); }

PluginLibrary& GameSession::Load(const std::filesystem::path& file) {
  const std::string name = PluginName(file);
  // The duplicate check runs before anything is loaded, so a rejected file leaves loaded_
  // unchanged.
  if (FindLoaded(name) != nullptr)
    throw PluginLoadError("cannot load " + file.string() + ": " + name + " is loaded already");
  // "plugins/../x.asi" resolves to startDirectory_/x.asi after lexically_normal.
  const std::filesystem::path path = file.is_absolute() ? file : startDirectory_ / file;
  // Each plug-in sits behind a unique_ptr, so the returned reference stays valid as the vector
  // grows.
  loaded_.push_back(std::make_unique<PluginLibrary>(path.lexically_normal().string(), name));
  return *loaded_.back();
}

void GameSession::Unload(const PluginLibrary& plugin) {
  // Matches by address; a plug-in that is not this session's matches nothing and nothing changes.
  std::erase_if(loaded_, [&](const std::unique_ptr<PluginLibrary>& p) { return p.get() == &plugin; });
}

void GameSession::UnloadAll() {
  while (!loaded_.empty()) loaded_.pop_back();
}

std::vector<PluginLibrary*> GameSession::Loaded() const {
  std::vector<PluginLibrary*> plugins;
  for (const std::unique_ptr<PluginLibrary>& plugin : loaded_) plugins.push_back(plugin.get());
  return plugins;
}

PluginLibrary* GameSession::FindLoaded(const std::string& name) const {
  for (const std::unique_ptr<PluginLibrary>& plugin : loaded_)
    if (text::SameName(Host::Instance().PluginName(plugin->Id()), name)) return plugin.get();
  return nullptr;
}

}  // namespace tarquel::emu
