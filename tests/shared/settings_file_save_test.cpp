// Saving a settings file: the new bytes in place, the old kept as .bak, nothing lost on a refusal.
//
// Saving a settings file: the new bytes in place and the old ones kept as .bak; and where the save
// cannot be done (a read-only file, one held open by another program, a write that fails part-way,
// a folder where the file should be), the player's file and its older .bak as they were, and no
// temporary file left beside them.

#include "shared/settings_files/settings_file_save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/held_file.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using tarquel::Problem;
using tarquel::profile::SaveSettingsFile;
using tarquel::test::ReadFileBytes;
using ::testing::HasSubstr;

// The file as the player had it, an older .bak beside it, and what the editor saves.
const std::string kOld = "[Settings]\r\nXCoord=50\r\n";
const std::string kOlder = "; the .bak of an earlier save\r\n";
const std::string kNew = "[Settings]\r\nXCoord=12.5\r\n";

class SaveSettingsFileTest : public ::testing::Test {
 protected:
  fs::path Asi() const { return folder_.Path() / "game" / "asi"; }
  fs::path File() const { return Asi() / "Tarquel Clock.ini"; }
  fs::path Backup() const { return Asi() / "Tarquel Clock.ini.bak"; }

  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    ASSERT_TRUE(out) << "could not write " << path;
  }

  // The names in asi/, sorted.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Asi())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  void WriteExisting() {
    fs::create_directories(Asi());
    Write(File(), kOld);
    Write(Backup(), kOlder);
  }

  void ExpectExistingUnchanged() const {
    EXPECT_EQ(kOld, ReadFileBytes(File())) << "the player's file";
    EXPECT_EQ(kOlder, ReadFileBytes(Backup())) << "the older .bak";
    EXPECT_EQ((std::vector<std::string>{"Tarquel Clock.ini", "Tarquel Clock.ini.bak"}), Listing())
        << "nothing but the file and its .bak in asi/";
  }

  tarquel::test::ScratchFolder folder_{"settings_file_save_test"};
};

TEST_F(SaveSettingsFileTest, MakesTheFileAndItsMissingFolder) {
  EXPECT_EQ("", SaveSettingsFile(File(), kNew).value_or("")) << "problem";
  EXPECT_EQ(kNew, ReadFileBytes(File()));
  EXPECT_EQ(std::vector<std::string>{"Tarquel Clock.ini"}, Listing()) << "no .bak of a file that was not there";
}

TEST_F(SaveSettingsFileTest, ReplacesTheFileAndKeepsThePreviousAsBak) {
  WriteExisting();
  EXPECT_EQ("", SaveSettingsFile(File(), kNew).value_or("")) << "problem";
  EXPECT_EQ(kNew, ReadFileBytes(File()));
  EXPECT_EQ(kOld, ReadFileBytes(Backup())) << "the .bak holds the file as it was, in place of the older one";
  EXPECT_EQ((std::vector<std::string>{"Tarquel Clock.ini", "Tarquel Clock.ini.bak"}), Listing());

  // An empty file is a file too: its .bak is empty.
  Write(File(), "");
  EXPECT_EQ("", SaveSettingsFile(File(), kNew).value_or("")) << "problem saving over an empty file";
  EXPECT_EQ(kNew, ReadFileBytes(File()));
  EXPECT_EQ("", ReadFileBytes(Backup()));
}

TEST_F(SaveSettingsFileTest, RefusesAReadOnlyFileOrBakAndChangesNothing) {
  const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  for (const fs::path& readOnly : {File(), Backup()}) {
    SCOPED_TRACE(readOnly.filename().string() + " read-only");
    WriteExisting();
    // On Windows this sets the file's read-only mark.
    fs::permissions(readOnly, writable, fs::perm_options::remove);
    const Problem problem = SaveSettingsFile(File(), kNew);
    ASSERT_TRUE(problem) << "saved over a read-only file";
    EXPECT_THAT(*problem, HasSubstr(readOnly.filename().string() + " is read-only"));
    EXPECT_THAT(*problem, HasSubstr("Clear its read-only mark"));
    ExpectExistingUnchanged();
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST_F(SaveSettingsFileTest, RefusesAFolderInTheFilesPlaceOrAFileInTheFoldersPlace) {
  fs::create_directories(File());
  Problem problem = SaveSettingsFile(File(), kNew);
  ASSERT_TRUE(problem) << "a folder saved over";
  EXPECT_THAT(*problem, HasSubstr("Tarquel Clock.ini is a folder"));
  EXPECT_TRUE(fs::is_directory(File()));
  EXPECT_EQ(std::vector<std::string>{"Tarquel Clock.ini"}, Listing());

  // The game's folder holds a file named asi, where the settings' folder should be.
  const fs::path game = folder_.Path() / "other game";
  fs::create_directories(game);
  Write(game / "asi", kOld);
  problem = SaveSettingsFile(game / "asi" / "Tarquel Clock.ini", kNew);
  ASSERT_TRUE(problem) << "saved into a file";
  EXPECT_THAT(*problem, HasSubstr("could not make the folder"));
  EXPECT_EQ(kOld, ReadFileBytes(game / "asi"));
}

#ifdef _WIN32
TEST_F(SaveSettingsFileTest, RefusesAFileHeldOpenByAnotherProgramAndChangesNothing) {
  WriteExisting();
  Problem problem;
  {
    // Held as another program would hold it, without sharing; the same process is refused too.
    const tarquel::test::HeldFile held(File());
    ASSERT_TRUE(held.Held());
    problem = SaveSettingsFile(File(), kNew);
  }
  ASSERT_TRUE(problem) << "a file held open saved over";
  EXPECT_THAT(*problem, HasSubstr("Tarquel Clock.ini is open in another program"));
  ExpectExistingUnchanged();
}
#else
// A write that the system stops part-way, as a full disk does: here the limit on the size of file
// the process may write, so that the first bytes are written and the rest refused.
TEST_F(SaveSettingsFileTest, AWriteThatFailsPartWayChangesNothing) {
  WriteExisting();
  rlimit previous{};
  ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &previous));
  rlimit small = previous;
  small.rlim_cur = 8;
  // Past the limit the write fails with EFBIG, rather than the process ending by the signal.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
  const Problem problem = SaveSettingsFile(File(), kNew);
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, handler);
  ASSERT_TRUE(problem) << "a failed write reported as saved";
  EXPECT_THAT(*problem, HasSubstr("could not save"));
  EXPECT_THAT(*problem, HasSubstr("Tarquel Clock.ini"));
  ExpectExistingUnchanged();
}
#endif

}  // namespace
