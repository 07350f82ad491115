// Which folder the editor opens: the one named, the one it sits in when that is a game folder, or
// none (the player is asked).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "settings_editor/game_folder.h"
#include "tests/support/scratch_folder.h"

namespace tarquel::test {
namespace {

namespace fs = std::filesystem;

TEST(EditorGameFolder, OpensTheFolderNamedElseItsOwnWhenThatIsAGameFolder) {
  const struct {
    const char* what;
    const char* holds;  // what the editor's own folder holds: a file, or a folder when it ends in /
    bool named;
    const char* opens;  // "named", "own" or "" (asks)
  } cases[] = {
      {"a folder named wins over a game folder", "ScriptHookV.dll", true, "named"},
      {"the plug-ins' settings folder", "asi/", false, "own"},
      {"a plug-in", "Tarquel Clock.asi", false, "own"},
      {"the other plug-in", "Tarquel HaltGlimmer.asi", false, "own"},
      {"the script host", "ScriptHookV.dll", false, "own"},
      {"the release's own folder", "tarquel-check.exe", false, ""},
      {"nothing at all", "", false, ""},
      {"a file named asi is no settings folder", "asi", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchFolder own("tarquel-editor-own");
    const std::string holds = c.holds;
    if (holds.ends_with('/')) {
      fs::create_directory(own.Path() / holds.substr(0, holds.size() - 1));
    } else if (!holds.empty()) {
      std::ofstream(own.Path() / holds) << "x";
    }
    const fs::path named = own.Path() / "elsewhere";
    const std::optional<fs::path> opens =
        editor::FolderToOpen(c.named ? std::optional<fs::path>(named) : std::nullopt, own.Path());
    const std::string expected = c.opens;
    const std::optional<fs::path> wanted = expected == "named" ? std::optional<fs::path>(named)
                                           : expected == "own" ? std::optional<fs::path>(own.Path())
                                                               : std::nullopt;
    EXPECT_EQ(opens, wanted) << "opens " << (opens ? opens->string() : "nothing: asks");
  }
}

}  // namespace
}  // namespace tarquel::test
