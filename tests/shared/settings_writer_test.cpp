// The settings writer: each file's bytes as written, and read back through the profile functions.
//
// The settings writer: for each file, the exact bytes it must give, and each value it wrote read
// back through GetPrivateProfileStringA and GetPrivateProfileIntA from a real file. On Windows,
// and under Wine, those are the system's own, so the writer is held to the reader the plug-ins
// meet; elsewhere they are the shared reader's, which reads as Windows does.

#include "shared/settings_files/settings_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/platform.h"
#include "emulator/platform/this_platform.h"
#include "shared/settings_files/settings_lines.h"
#include "shared/settings_files/wine_readings.h"
#include "shared/text/plain_text.h"
#include "tests/support/fixture_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/utf16_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tarquel::profile::SettingValue;
using tarquel::profile::WriteSettings;
using tarquel::test::Utf16Bytes;

constexpr char kMissing[] = "<no such key>";
constexpr INT kMissingNumber = 777;

std::string Fixture(const std::string& name) {
  return tarquel::test::ReadFileBytes(fs::path(TARQUEL_SOURCE_DIR) / "tests/fixtures/writer" / name);
}

SettingValue Clock(std::string key, std::string value) { return {"Settings", std::move(key), std::move(value)}; }

// The plug-ins' five settings, each with a value other than its default.
const std::vector<SettingValue> kPluginSettings = {Clock("SwitchClockKey", "34"), Clock("XCoord", "12.5"),
                                                   Clock("YCoord", "-3"), Clock("DisableKey", "-1"),
                                                   Clock("EnableAtStart", "0")};

fs::path WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out) << "could not write " << path;
  return path;
}

struct Reading {
  std::string text;
  UINT number = 0;
};

// What the profile functions read of the setting's key in the file at `path`.
Reading ReadBack(const fs::path& path, const SettingValue& setting) {
  const std::string file = path.string();
  char text[256] = {};
  GetPrivateProfileStringA(setting.section.c_str(), setting.key.c_str(), kMissing, text, sizeof text, file.c_str());
  return {text, GetPrivateProfileIntA(setting.section.c_str(), setting.key.c_str(), kMissingNumber, file.c_str())};
}

// A reading of `value` as text, and as the number GetPrivateProfileIntA reads from it (an empty
// value gives the default).
Reading ReadingOf(const std::string& value) {
  return {value, value.empty() ? static_cast<UINT>(kMissingNumber) : tarquel::profile::ProfileNumber(value)};
}

// The settings that read back as given: of several settings of one key, only the last.
std::vector<size_t> LastOfEachKey(const std::vector<SettingValue>& settings) {
  std::vector<size_t> last;
  for (size_t i = 0; i < settings.size(); ++i) {
    bool overridden = false;
    for (size_t j = i + 1; j < settings.size(); ++j) {
      overridden = overridden || (tarquel::text::SameName(settings[i].section, settings[j].section) &&
                                  tarquel::text::SameName(settings[i].key, settings[j].key));
    }
    if (!overridden) last.push_back(i);
  }
  return last;
}

void ExpectReading(const Reading& expected, const Reading& actual, const SettingValue& setting) {
  EXPECT_EQ(expected.text, actual.text) << "GetPrivateProfileStringA of [" << setting.section << "] " << setting.key;
  EXPECT_EQ(expected.number, actual.number) << "GetPrivateProfileIntA of [" << setting.section << "] " << setting.key;
}

struct WriteCase {
  const char* what;
  std::string before;
  std::vector<SettingValue> settings;
  std::string after;
  // Where Wine reads the result otherwise than Windows: what it reads of each setting instead.
  std::vector<std::string> underWine = {};
};

TEST(SettingsWriterTest, WritesWhereTheProfileFunctionsReadAndKeepsEveryOtherByte) {
  const SettingValue x = Clock("XCoord", "12.5");
  const SettingValue y = Clock("YCoord", "-3");
  const SettingValue key = Clock("SwitchClockKey", "34");
  const std::u16string utf16Before =
      u"; R\u00E9glages \u20AC \u4E2D \U0001F600\r\n[Settings]\r\nXCoord=50\r\nName=\u4E2D\u00E9\r\n";
  const std::u16string utf16After =
      u"; R\u00E9glages \u20AC \u4E2D \U0001F600\r\n[Settings]\r\nXCoord=12.5\r\nName=\u4E2D\u00E9\r\nYCoord=-3\r\n";
  const WriteCase cases[] = {
      {"a player's file, CR LF: comments, unknown keys and the next section stay; the new key joins the section's "
       "keys, above the blank line and the comment that lead to the next header",
       Fixture("clock_commented.ini"),
       {key, x, y},
       Fixture("clock_commented.written.ini")},
      {"LF, names in any case, odd spacing and quotes kept, the key in another section left alone",
       Fixture("haltglimmer_lf.ini"),
       {{"Settings", "DisableKey", "-1"}, {"Settings", "EnableAtStart", "0"}},
       Fixture("haltglimmer_lf.written.ini")},
      {"CR alone",
       "[Settings]\rXCoord=50\rYCoord=7\r",
       {y, key},
       "[Settings]\rXCoord=50\rYCoord=-3\rSwitchClockKey=34\r"},
      {"mixed endings: a new line takes the first line's",
       "[Settings]\nXCoord=50\r\nYCoord=7\r\n",
       {key},
       "[Settings]\nXCoord=50\r\nYCoord=7\r\nSwitchClockKey=34\n"},
      {"no final line ending, value written", "[Settings]\r\nXCoord=50", {x}, "[Settings]\r\nXCoord=12.5"},
      {"no final line ending, key added after the last line",
       "[Settings]\r\nXCoord=50",
       {y, key},
       "[Settings]\r\nXCoord=50\r\nYCoord=-3\r\nSwitchClockKey=34"},
      {"no final line ending, section added: CR LF, as the only line has no ending",
       "; only a comment",
       {x},
       "; only a comment\r\n\r\n[Settings]\r\nXCoord=12.5"},
      {"no file", "", {x, y}, "[Settings]\r\nXCoord=12.5\r\nYCoord=-3\r\n"},
      {"no section: added at the end after a blank line, with the file's LF",
       "; Tarquel Clock\n[Other]\nA=1\n",
       {x},
       "; Tarquel Clock\n[Other]\nA=1\n\n[Settings]\nXCoord=12.5\n"},
      {"no section, the file ending with a blank line already",
       "[Other]\nA=1\n\n",
       {x},
       "[Other]\nA=1\n\n[Settings]\nXCoord=12.5\n"},
      {"keys above every header are read by no one: the section is added",
       "XCoord=50\r\nYCoord=7\r\n",
       {x},
       "XCoord=50\r\nYCoord=7\r\n\r\n[Settings]\r\nXCoord=12.5\r\n"},
      {"a key above the headers stays; the key goes into the section",
       "XCoord=50\r\n[Settings]\r\nYCoord=7\r\n",
       {x},
       "XCoord=50\r\n[Settings]\r\nYCoord=7\r\nXCoord=12.5\r\n"},
      {"a key first in another section stays; the key goes into its own",
       "[Other]\r\nXCoord=50\r\n[Settings]\r\nYCoord=7\r\n[Third]\r\nB=2\r\n",
       {x},
       "[Other]\r\nXCoord=50\r\n[Settings]\r\nYCoord=7\r\nXCoord=12.5\r\n[Third]\r\nB=2\r\n"},
      {"a repeated key: only the first line is read, and written",
       "[Settings]\r\nXCoord=50\r\nxcoord=60\r\n",
       {x},
       "[Settings]\r\nXCoord=12.5\r\nxcoord=60\r\n"},
      {"a repeated section: only the first is read, and gets the key",
       "[Settings]\r\nYCoord=7\r\n[settings]\r\nXCoord=60\r\n",
       {x},
       "[Settings]\r\nYCoord=7\r\nXCoord=12.5\r\n[settings]\r\nXCoord=60\r\n"},
      {"a section without keys gets the key under its header",
       "[Settings]\r\n[Other]\r\n",
       {x},
       "[Settings]\r\nXCoord=12.5\r\n[Other]\r\n"},
      {"a header on the last line, without an ending", "[Settings]", {x}, "[Settings]\r\nXCoord=12.5"},
      {"a commented-out key stays a comment",
       "[Settings]\r\n;XCoord=50\r\n",
       {x},
       "[Settings]\r\nXCoord=12.5\r\n;XCoord=50\r\n"},
      {"a line of the key's name alone gets the value: Wine reads it as the key, and no key below it",
       "[Settings]\r\nXCoord  \r\nXCoord=50\r\n",
       {x},
       "[Settings]\r\nXCoord  =12.5\r\nXCoord=50\r\n"},
      {"a line without '=' of another name is no key",
       "[Settings]\r\nXCoord 7\r\n",
       {x},
       "[Settings]\r\nXCoord 7\r\nXCoord=12.5\r\n"},
      {"a comment after the value is part of the value, and goes with it",
       "[Settings]\r\nXCoord=50 ; right\r\n",
       {x},
       "[Settings]\r\nXCoord=12.5\r\n"},
      {"blanks, tabs and quotes around the value kept",
       "[ settings ]\r\n  xcoord \t=   \"50\"  \t\r\nYCoord='7'\r\n",
       {x, y},
       "[ settings ]\r\n  xcoord \t=   \"12.5\"  \t\r\nYCoord='-3'\r\n"},
      {"a value that would lose its blanks or its own quotes bare goes in quotes; quotes inside it need none",
       "[Settings]\r\nXCoord=50\r\n",
       {Clock("XCoord", " 5 "), Clock("YCoord", "'7'"), Clock("Name", "a \"b\"")},
       "[Settings]\r\nXCoord=\" 5 \"\r\nYCoord=\"'7'\"\r\nName=a \"b\"\r\n"},
      {"an empty value", "[Settings]\r\nXCoord=50\r\n", {Clock("XCoord", "")}, "[Settings]\r\nXCoord=\r\n"},
      {"what follows a NUL in the line stays: the value ends there",
       "[Settings]\r\nXCoord=5\0"
       "7\r\n"s,
       {x},
       "[Settings]\r\nXCoord=12.5\0"
       "7\r\n"s},
      {"a later setting of the same key wins",
       "[Settings]\r\n",
       {Clock("XCoord", "1"), x},
       "[Settings]\r\nXCoord=12.5\r\n"},
      {"a UTF-8 byte-order mark hides [Settings] from Windows: a real one is added",
       "\xEF\xBB\xBF[Settings]\r\nXCoord=50\r\n",
       {x},
       "\xEF\xBB\xBF[Settings]\r\nXCoord=50\r\n\r\n[Settings]\r\nXCoord=12.5\r\n",
       // Wine skips the mark and reads only the first [Settings].
       {"50"}},
      {"a UTF-8 byte-order mark in front of a comment, [Settings] below it",
       "\xEF\xBB\xBF; Clock\r\n[Settings]\r\nXCoord=50\r\n",
       {x},
       "\xEF\xBB\xBF; Clock\r\n[Settings]\r\nXCoord=12.5\r\n"},
      {"UTF-16 LE stays UTF-16 LE, characters the ANSI code page lacks kept",
       Utf16Bytes(utf16Before, true),
       {x, y},
       Utf16Bytes(utf16After, true)},
      {"UTF-16 BE stays UTF-16 BE", Utf16Bytes(utf16Before, false), {x, y}, Utf16Bytes(utf16After, false)},
      {"a UTF-16 file of its byte-order mark alone",
       Utf16Bytes(u"", true),
       {x},
       Utf16Bytes(u"[Settings]\r\nXCoord=12.5\r\n", true)},
  };

  const tarquel::test::ScratchFolder folder("settings_writer_test");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const WriteCase& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.what);
    const std::string written = WriteSettings(c.before, c.settings);
    EXPECT_EQ(c.after, written) << "bytes written";

    // A file of its own for each case: Wine keeps files it has read, and may not see a file of
    // the same name written again within its clock's tick.
    const fs::path file = WriteFile(folder.Path() / ("case" + std::to_string(i) + ".ini"), written);
    for (const size_t s : LastOfEachKey(c.settings)) {
      const SettingValue& setting = c.settings[s];
      const bool wineReadsOtherwise = tarquel::emu::HostIsWine() && !c.underWine.empty();
      ExpectReading(ReadingOf(wineReadsOtherwise ? c.underWine[s] : setting.value), ReadBack(file, setting), setting);
    }
  }
}

// Every settings file the plug-ins' and the checker's tests hold, hostile ones too, written with
// the plug-ins' five settings: each reads back as written. Under Wine a UTF-8 byte-order mark in
// front of [Settings] leaves Wine reading that section, as it did before.
TEST(SettingsWriterTest, EveryFixtureFileReadsBackAsWritten) {
  const tarquel::test::ScratchFolder folder("settings_writer_test");
  size_t written = 0;
  for (const char* fixtures : {"clock", "haltglimmer", "hostile", "check/clock", "check/haltglimmer"}) {
    for (const auto& [path, stored] : tarquel::test::FixtureFilesIn(fixtures)) {
      // A folder or a locked file in the settings file's place is no file to write into.
      if (tarquel::test::FixtureDirective(stored, "make")) continue;
      SCOPED_TRACE(::testing::Message() << "fixture " << fixtures << "/" << path.filename().string());
      const std::string bytes = tarquel::test::ExpandFixture(stored);
      // A line of a megabyte takes Wine a quarter of a second to read, and asks nothing of the
      // writer that a short one does not.
      if (bytes.size() > 64 * 1024) continue;
      const std::string stem = "fixture" + std::to_string(written++);
      const fs::path after = WriteFile(folder.Path() / (stem + ".written.ini"), WriteSettings(bytes, kPluginSettings));
      const bool wineReadsBefore =
          tarquel::emu::HostIsWine() && tarquel::profile::ByteOrderMarkHidesSection(bytes, "Settings");
      const fs::path before = wineReadsBefore ? WriteFile(folder.Path() / (stem + ".ini"), bytes) : fs::path();
      for (const SettingValue& setting : kPluginSettings) {
        ExpectReading(wineReadsBefore ? ReadBack(before, setting) : ReadingOf(setting.value), ReadBack(after, setting),
                      setting);
      }
    }
  }
}

TEST(SettingsWriterTest, RefusesSettingsThatCannotReadBackAsGiven) {
  struct Case {
    const char* what;
    std::string bytes;
    SettingValue setting;
  };
  const Case cases[] = {
      {"CR in a value", "", Clock("XCoord", "1\r2")},
      {"LF in a value", "", Clock("XCoord", "1\n[Other]")},
      {"NUL in a value", "", Clock("XCoord", "1\0"s + "2")},
      {"LF in a key", "", Clock("X\nCoord", "1")},
      {"CR in a section", "", {"Set\rtings", "XCoord", "1"}},
      {"an empty section", "", {"", "XCoord", "1"}},
      {"a section with a blank at its end", "", {"Settings ", "XCoord", "1"}},
      {"an empty key", "", Clock("", "1")},
      {"a key with a blank at its start", "", Clock(" XCoord", "1")},
      {"a key holding '='", "", Clock("X=Coord", "1")},
      {"a key starting with ';'", "", Clock(";XCoord", "1")},
      {"a key starting with '['", "", Clock("[XCoord", "1")},
      {"a byte outside ASCII into a UTF-16 file", Utf16Bytes(u"[Settings]\r\n", true), Clock("XCoord", "\xE9")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(WriteSettings(c.bytes, {Clock("YCoord", "1"), c.setting}), std::invalid_argument);
  }
  // Outside ASCII is no fault in an 8-bit file: its bytes are written as they are.
  EXPECT_EQ("[Settings]\r\nName=Caf\xE9\r\n", WriteSettings("[Settings]\r\n", {Clock("Name", "Caf\xE9")}));
}

}  // namespace
