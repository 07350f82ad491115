// The files and the package players download, as the build and the packer make them.
//
// The files players download beside the plug-ins, checked as shipped: their bytes, and that each
// sample settings file holds exactly its plug-in's defaults, so that installing it changes
// nothing the host can see; and the package they download, as the Windows build installs it and
// cmake/make_release_zip.cmake packs it: its folders, its bytes wherever it is packed, its README.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shared/settings_files/profile_reader.h"
#include "tests/support/files.h"
#include "tests/support/plugin_test.h"
#include "tests/support/program_run.h"
#include "tests/support/shipped_scenarios.h"
#include "tests/support/transcript.h"

namespace tarquel::test {
namespace {

using ::testing::IsEmpty;

const std::filesystem::path kPackaging = std::filesystem::path(TARQUEL_SOURCE_DIR) / "packaging";

struct SamplePlugin {
  const char* pluginPath;
  const char* settingsFile;  // under asi/, in the game's folder as in the package
  const char* scenario;      // its scenario in scenarios/
};

const SamplePlugin kPlugins[] = {
    {TARQUEL_CLOCK_PLUGIN, "Tarquel Clock.ini", "clock.scenario"},
    {TARQUEL_HALTGLIMMER_PLUGIN, "Tarquel HaltGlimmer.ini", "haltglimmer.scenario"},
};

std::string SampleOf(const SamplePlugin& plugin) { return ReadFileBytes(kPackaging / "asi" / plugin.settingsFile); }

bool IsProfileRead(const HostEvent& event) {
  return event.kind == EventKind::ProfileInt || event.kind == EventKind::ProfileString;
}

// Everything the host saw of one play of the plug-in's default scenario.
struct Play {
  std::string transcript;  // string reads' results masked: they are compared by value apart
  std::vector<HostEvent> reads;
  std::vector<FrameRecord> frames;
  std::vector<std::string> violations;
};

Play PlayDefaultScenario(const SamplePlugin& plugin, const std::optional<std::string>& settings) {
  const emu::GameFolder folder;
  if (settings) folder.WriteSettings(plugin.settingsFile, *settings);
  std::ostringstream out, problems;
  EXPECT_EQ(PlayShippedScenario(plugin.scenario, {plugin.pluginPath}, folder, out, problems), 0) << problems.str();
  const Host& host = Host::Instance();
  Play play;
  play.transcript = RenderTranscript(host, GameSession::kDefaultStartTick,
                                     {{std::regex(R"((GetPrivateProfileStringA\(.*\) -> ).*)"), "$1(text)"}});
  for (const HostEvent& event : host.Events())
    if (IsProfileRead(event)) play.reads.push_back(event);
  play.frames = host.Frames();
  play.violations = host.Violations();
  return play;
}

// The settings the plug-in asks for, with their sections and defaults, when it has no file: all
// of them are read by the loop's first pass.
std::vector<HostEvent> ReadsWithoutFile(const SamplePlugin& plugin) {
  SinglePlugin scenario(plugin.pluginPath);
  scenario.Load();
  scenario.host().RunFrame(0);
  scenario.host().RunFrameWhenWaitEnds();
  scenario.Unload();
  std::vector<HostEvent> reads;
  for (const HostEvent& event : scenario.host().Events())
    if (IsProfileRead(event)) reads.push_back(event);
  EXPECT_FALSE(reads.empty()) << plugin.pluginPath << " read no settings";
  return reads;
}

// A position text as the plug-in turns it into a number, as single-precision bits.
uint32_t PositionBits(const std::string& text) {
  return std::bit_cast<uint32_t>(static_cast<float>(std::strtod(text.c_str(), nullptr)));
}

// The lines of a settings file that are not blank and not comments, with their numbers.
std::vector<std::pair<size_t, std::string>> SettingLines(const std::string& content) {
  std::vector<std::pair<size_t, std::string>> lines;
  std::string line;
  size_t number = 1;
  auto finish = [&] {
    if (!line.empty() && line.front() != ';') lines.emplace_back(number, line);
    line.clear();
    ++number;
  };
  for (size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' || content[i] == '\n') {
      if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
      finish();
    } else {
      line += content[i];
    }
  }
  if (!line.empty()) finish();
  return lines;
}

TEST(ShippedTextFiles, AreAsciiWithCrLfLineEndingsAndNoByteOrderMark) {
  for (const char* name : {"README.txt", "asi/Tarquel Clock.ini", "asi/Tarquel HaltGlimmer.ini"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileBytes(kPackaging / name);
    ASSERT_FALSE(bytes.empty()) << kPackaging / name << " is missing or empty";
    EXPECT_FALSE(bytes.starts_with("\xEF\xBB\xBF")) << "starts with a UTF-8 byte-order mark";
    std::vector<std::string> faults;
    size_t line = 1;
    auto fault = [&](const std::string& what) {
      if (faults.size() < 10) faults.push_back("line " + std::to_string(line) + ": " + what);
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<unsigned char>(bytes[i]);
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        ++i;
        ++line;
      } else if (c == '\r' || c == '\n') {
        fault(c == '\r' ? "CR without LF" : "LF without CR");
        ++line;
      } else if (c < 0x20 || c > 0x7E) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", c);
        fault(std::string("byte ") + hex + " is not printable ASCII");
      }
    }
    if (!bytes.ends_with("\r\n")) fault("the last line does not end in CR LF");
    EXPECT_THAT(faults, IsEmpty()) << "(at most ten shown)";
  }
}

// Installing the sample must be the same as installing nothing. Every setting the plug-in reads
// has to be found in the file (else the two plays would agree for want of a file), hold the
// plug-in's default, and give the same play: the same calls, the same positions to the bit,
// the same keys working.
TEST(SampleSettingsFiles, HoldEverySettingThePluginReadsAtItsDefault) {
  for (const SamplePlugin& plugin : kPlugins) {
    SCOPED_TRACE(plugin.settingsFile);
    const std::filesystem::path sample = kPackaging / "asi" / plugin.settingsFile;
    for (const HostEvent& read : ReadsWithoutFile(plugin)) {
      SCOPED_TRACE(read.section + "/" + read.key);
      if (read.kind == EventKind::ProfileInt) {
        // A default of its own shows whether the key is there: the reader returns it only when not.
        const int32_t absent = read.defaultInt + 1;
        const uint32_t value = profile::ProfileGetInt(sample.string(), read.section.c_str(), read.key.c_str(), absent);
        EXPECT_NE(value, static_cast<uint32_t>(absent)) << "not in the file (or not its default)";
        EXPECT_EQ(value, static_cast<uint32_t>(read.defaultInt));
      } else {
        char value[64];
        profile::ProfileGetString(sample.string(), read.section.c_str(), read.key.c_str(), "(absent)", value,
                                  sizeof value);
        EXPECT_STRNE(value, "(absent)") << "not in the file";
        EXPECT_EQ(PositionBits(value), PositionBits(read.defaultText))
            << "the file says " << value << ", the default is " << read.defaultText;
      }
    }
  }
}

TEST(SampleSettingsFiles, PlayExactlyAsNoSettingsFile) {
  for (const SamplePlugin& plugin : kPlugins) {
    SCOPED_TRACE(plugin.settingsFile);
    const std::string sample = SampleOf(plugin);
    ASSERT_FALSE(sample.empty());
    const Play without = PlayDefaultScenario(plugin, std::nullopt);
    const Play with = PlayDefaultScenario(plugin, sample);
    EXPECT_THAT(without.violations, IsEmpty());
    EXPECT_THAT(with.violations, IsEmpty());

    EXPECT_EQ(with.transcript, without.transcript);

    // The string reads the transcript leaves out: "89" from the file against the default text
    // "89.000000" is expected, any other number is not.
    ASSERT_EQ(with.reads.size(), without.reads.size());
    for (size_t i = 0; i < with.reads.size(); ++i) {
      if (with.reads[i].kind != EventKind::ProfileString) continue;
      EXPECT_EQ(PositionBits(with.reads[i].resultText), PositionBits(without.reads[i].resultText))
          << with.reads[i].key << ": " << with.reads[i].resultText << " from the file, " << without.reads[i].resultText
          << " without it";
    }

    // The transcript prints each float as text; the drawn texts' own bits settle it.
    ASSERT_EQ(with.frames.size(), without.frames.size());
    for (size_t f = 0; f < with.frames.size(); ++f) {
      const std::vector<screen::ScreenLine>& a = with.frames[f].texts;
      const std::vector<screen::ScreenLine>& b = without.frames[f].texts;
      ASSERT_EQ(a.size(), b.size()) << "frame " << with.frames[f].index;
      for (size_t t = 0; t < a.size(); ++t) {
        EXPECT_EQ(std::bit_cast<uint32_t>(a[t].x), std::bit_cast<uint32_t>(b[t].x)) << "frame " << with.frames[f].index;
        EXPECT_EQ(std::bit_cast<uint32_t>(a[t].y), std::bit_cast<uint32_t>(b[t].y)) << "frame " << with.frames[f].index;
      }
    }
  }
}

// Only the section header and the plug-in's own keys, each once, as plain "Key=number": a
// misspelt key would be ignored by the plug-in, a second copy read or not depending on the
// reader, and a space, quote, hex or inline comment read differently from what it shows.
TEST(SampleSettingsFiles, HoldOnlyTheSectionAndThePluginsKeysEachOnce) {
  const std::regex keyLine(R"(([A-Za-z]+)=(-?[0-9]+(\.[0-9]+)?))");
  for (const SamplePlugin& plugin : kPlugins) {
    SCOPED_TRACE(plugin.settingsFile);
    std::map<std::string, int> seen;
    std::string section;
    for (const HostEvent& read : ReadsWithoutFile(plugin)) {
      seen[read.key] = 0;
      if (section.empty()) section = read.section;
      EXPECT_EQ(read.section, section) << read.key << " is read from another section";
    }
    const auto lines = SettingLines(SampleOf(plugin));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().second, "[" + section + "]")
        << "the first line that is no comment, line " << lines.front().first;
    for (size_t i = 1; i < lines.size(); ++i) {
      const auto& [number, text] = lines[i];
      std::smatch match;
      if (!std::regex_match(text, match, keyLine)) {
        ADD_FAILURE() << "line " << number << " is neither a comment nor Key=number: " << text;
      } else if (!seen.contains(match[1])) {
        ADD_FAILURE() << "line " << number << ": the plug-in reads no key " << match[1];
      } else {
        ++seen[match[1]];
      }
    }
    for (const auto& [key, count] : seen) EXPECT_EQ(count, 1) << key << " should appear once";
  }
}

// The README tells players which files to copy and what every setting is: it has to name them
// as the plug-ins do, and show the shipped defaults as they are.
TEST(PlayersReadme, NamesEveryFileAndSettingWithItsDefault) {
  const std::string readme = ReadFileBytes(kPackaging / "README.txt");
  ASSERT_FALSE(readme.empty());
  auto mentions = [&](const std::string& pattern) {
    return std::regex_search(readme, std::regex("(^|[^A-Za-z0-9_.])" + pattern + "(?![A-Za-z0-9_.])"));
  };
  EXPECT_TRUE(readme.find("ScriptHookV.dll") != std::string::npos) << "the script host's file";
  for (const char* code : {"33", "123"}) EXPECT_TRUE(mentions(code)) << "the default key code " << code;
  for (const SamplePlugin& plugin : kPlugins) {
    SCOPED_TRACE(plugin.settingsFile);
    const std::string asi = std::filesystem::path(plugin.pluginPath).stem().string() + ".asi";
    EXPECT_NE(readme.find(asi), std::string::npos) << asi;
    for (const HostEvent& read : ReadsWithoutFile(plugin)) {
      EXPECT_NE(readme.find(std::filesystem::path(read.fileName).filename().string()), std::string::npos)
          << read.fileName;
      EXPECT_TRUE(mentions(read.key)) << read.key;
    }
    for (const auto& [number, line] : SettingLines(SampleOf(plugin))) {
      if (line.starts_with("[")) continue;
      EXPECT_TRUE(mentions(std::regex_replace(line, std::regex(R"(\.)"), R"(\.)")))
          << "the shipped line " << line << " is not shown as it is";
    }
  }
}

// The package players download. It holds one folder named with the version, so that unpacking it
// into the game's folder overwrites nothing that is not ours; in it, what a first install copies,
// what an update copies (never the settings files, which hold what a player chose), the settings
// tools (the checker and the editor, each with its picture), and the README that says which is
// which.

namespace fs = std::filesystem;

const fs::path kSource(TARQUEL_SOURCE_DIR);
const fs::path kWindowsBuild(TARQUEL_WINDOWS_BUILD_DIR);
const std::string kRelease = std::string("Tarquel-") + TARQUEL_VERSION;
// The example picture is drawn by tools/lay-out-release with the Linux checker; a stand-in here.
const std::string kPictureStandIn = "the checker's picture of the shipped settings";

// Every file of the package, under its folder, and what it must be byte for byte.
struct PackageFile {
  const char* entry;
  std::function<std::string()> bytes;
};

std::function<std::string()> FileBytes(const fs::path& path) {
  return [path] { return ReadFileBytes(path); };
}

const PackageFile kPackageFiles[] = {
    {"First install/Tarquel Clock.asi", FileBytes(kWindowsBuild / "clock_overlay/Tarquel Clock.asi")},
    {"First install/Tarquel HaltGlimmer.asi", FileBytes(kWindowsBuild / "brake_control/Tarquel HaltGlimmer.asi")},
    {"First install/asi/Tarquel Clock.ini", FileBytes(kPackaging / "asi/Tarquel Clock.ini")},
    {"First install/asi/Tarquel HaltGlimmer.ini", FileBytes(kPackaging / "asi/Tarquel HaltGlimmer.ini")},
    {"Settings tools/Tarquel Settings.exe", FileBytes(kWindowsBuild / "bin/Tarquel Settings.exe")},
    {"Settings tools/Tarquel Settings.png", FileBytes(kSource / "docs/tarquel-settings-editor.png")},
    {"Settings tools/tarquel-check-example.png", [] { return kPictureStandIn; }},
    {"Settings tools/tarquel-check.exe", FileBytes(kWindowsBuild / "bin/tarquel-check.exe")},
    {"Tarquel README.txt", FileBytes(kWindowsBuild / "packaging/Tarquel README.txt")},
    {"Update/Tarquel Clock.asi", FileBytes(kWindowsBuild / "clock_overlay/Tarquel Clock.asi")},
    {"Update/Tarquel HaltGlimmer.asi", FileBytes(kWindowsBuild / "brake_control/Tarquel HaltGlimmer.asi")},
};
const char* const kPackageFolders[] = {"", "First install/", "First install/asi/", "Settings tools/", "Update/"};

// An even second, as a zip's times count in twos: 2023-11-14 22:13:20 UTC.
constexpr long long kCommitTime = 1700000000;

// The Windows build installed into `dist` as tools/lay-out-release installs it, with the picture.
void Install(const fs::path& dist) {
  fs::create_directories(dist);
  const ProgramRun run =
      RunProgram(TARQUEL_CMAKE, {"--install", kWindowsBuild.string(), "--prefix", dist.string()}, dist);
  ASSERT_EQ(run.status, 0) << "cmake --install failed:\n" << run.out << run.err;
  std::ofstream(dist / kRelease / "Settings tools/tarquel-check-example.png", std::ios::binary) << kPictureStandIn;
}

// Packs `dist` as tools/lay-out-release does, for a commit at `commitTime`, in the time zone `zone`
// (a POSIX TZ), as on a machine that keeps another time.
ProgramRun Pack(const fs::path& dist, long long commitTime = kCommitTime, const std::string& zone = "UTC") {
  return RunProgram(
      "env",
      {"TZ=" + zone, TARQUEL_CMAKE, "-DDIST_DIR=" + dist.string(), "-DVERSION=" TARQUEL_VERSION,
       "-DSOURCE_DATE_EPOCH=" + std::to_string(commitTime), "-P", (kSource / "cmake/make_release_zip.cmake").string()},
      dist.parent_path());
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// One entry of a zip's central directory, with what its local header adds.
struct ZipEntry {
  std::string name;
  unsigned madeOn = 0;  // the system its attributes are of: 3 is Unix
  uint16_t dosTime = 0, dosDate = 0;
  uint32_t crc = 0, size = 0;
  uint32_t mode = 0;      // the Unix mode, in the external attributes' high half
  size_t extraBytes = 0;  // extra fields, in the central directory and the local header
};

// The entries of the zip in `bytes`, in its order; a failure when it cannot be read.
std::vector<ZipEntry> ZipDirectory(const std::string& bytes) {
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  if (end == std::string::npos || end + 22 > bytes.size()) {
    ADD_FAILURE() << "no end of central directory in " << bytes.size() << " bytes";
    return {};
  }
  std::vector<ZipEntry> entries;
  const size_t count = LittleEndian(bytes, end + 10, 2);
  size_t at = LittleEndian(bytes, end + 16, 4);
  for (size_t i = 0; i < count; ++i) {
    if (at + 46 > bytes.size() || bytes.compare(at, 4, std::string("PK\x01\x02", 4)) != 0) {
      ADD_FAILURE() << "entry " << i << " at " << at << " is no central directory entry";
      return {};
    }
    ZipEntry entry;
    entry.madeOn = LittleEndian(bytes, at + 5, 1);
    entry.dosTime = static_cast<uint16_t>(LittleEndian(bytes, at + 12, 2));
    entry.dosDate = static_cast<uint16_t>(LittleEndian(bytes, at + 14, 2));
    entry.crc = LittleEndian(bytes, at + 16, 4);
    entry.size = LittleEndian(bytes, at + 24, 4);
    const size_t nameLength = LittleEndian(bytes, at + 28, 2), extra = LittleEndian(bytes, at + 30, 2),
                 comment = LittleEndian(bytes, at + 32, 2);
    entry.mode = LittleEndian(bytes, at + 38, 4) >> 16;
    const size_t local = LittleEndian(bytes, at + 42, 4);
    entry.name = bytes.substr(at + 46, nameLength);
    if (local + 30 > bytes.size() || bytes.compare(local, 4, std::string("PK\x03\x04", 4)) != 0) {
      ADD_FAILURE() << entry.name << ": no local header at " << local;
      return {};
    }
    entry.extraBytes = extra + LittleEndian(bytes, local + 28, 2);
    entries.push_back(entry);
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}

uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char c : bytes) {
    crc ^= c;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A time as a zip holds it, in UTC: the date's and the time's 16 bits.
std::pair<uint16_t, uint16_t> DosDateAndTime(long long seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&time, &utc);
  return {static_cast<uint16_t>((utc.tm_year - 80) << 9 | (utc.tm_mon + 1) << 5 | utc.tm_mday),
          static_cast<uint16_t>(utc.tm_hour << 11 | utc.tm_min << 5 | utc.tm_sec / 2)};
}

TEST(ReleasePackage, HoldsOneVersionedFolderForAFirstInstallAnUpdateAndTheSettingsTools) {
  const emu::GameFolder scratch;
  const fs::path dist = scratch.Path() / "dist";
  ASSERT_NO_FATAL_FAILURE(Install(dist));
  const ProgramRun packed = Pack(dist);
  ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
  const std::string zipName = kRelease + ".zip";
  const std::string zip = ReadFileBytes(dist / zipName);
  const std::vector<ZipEntry> entries = ZipDirectory(zip);

  std::map<std::string, const PackageFile*> files;
  std::vector<std::string> expected;
  for (const char* folder : kPackageFolders) expected.push_back(kRelease + "/" + folder);
  for (const PackageFile& file : kPackageFiles) {
    expected.push_back(kRelease + "/" + file.entry);
    files[expected.back()] = &file;
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names;
  for (const ZipEntry& entry : entries) names.push_back(entry.name);
  EXPECT_EQ(names, expected) << "the zip's entries, in its order";

  const auto [date, time] = DosDateAndTime(kCommitTime);
  for (const ZipEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const bool folder = entry.name.ends_with("/");
    EXPECT_EQ(entry.madeOn, 3u) << "attributes of Unix";
    EXPECT_EQ(entry.mode, folder ? 040755u : 0100644u) << std::oct << "mode " << entry.mode;
    EXPECT_EQ(entry.dosDate, date) << "the commit's date";
    EXPECT_EQ(entry.dosTime, time) << "the commit's time of day, in UTC";
    EXPECT_EQ(entry.extraBytes, 0u) << "extra fields carry the packer's owner and times";
    if (const auto file = files.find(entry.name); file != files.end()) {
      const std::string bytes = file->second->bytes();
      ASSERT_FALSE(bytes.empty()) << "its source is missing";
      EXPECT_EQ(entry.size, bytes.size());
      EXPECT_EQ(entry.crc, Crc32(bytes)) << "its bytes are not the shipped file's";
    }
  }

  EXPECT_EQ(ReadFileBytes(dist / (zipName + ".sha256")).find("  " + zipName + "\n"), size_t{64})
      << "a checksum line as sha256sum writes it";
  const ProgramRun verified = RunProgram("sha256sum", {"-c", zipName + ".sha256"}, dist);
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
  EXPECT_EQ(verified.out, zipName + ": OK\n");
}

// Whatever times and permissions the files have where the release is laid out, and whatever time
// zone the machine keeps, as another machine or a later build leaves them, the zip is the same,
// byte for byte.
TEST(ReleasePackage, IsTheSameBytesWhereverAndWheneverItIsPacked) {
  const emu::GameFolder scratch;
  const fs::path here = scratch.Path() / "dist", there = scratch.Path() / "another place" / "dist";
  ASSERT_NO_FATAL_FAILURE(Install(here));
  ASSERT_NO_FATAL_FAILURE(Install(there));
  const auto later = fs::file_time_type::clock::now() + std::chrono::hours(1000);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(there / kRelease)) {
    fs::permissions(entry.path(),
                    entry.is_directory() ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    fs::last_write_time(entry.path(), later);
  }
  const ProgramRun packedHere = Pack(here), packedThere = Pack(there, kCommitTime, "XYZ-9");
  ASSERT_EQ(packedHere.status, 0) << packedHere.err;
  ASSERT_EQ(packedThere.status, 0) << packedThere.err;
  const std::string zipName = kRelease + ".zip";
  const std::string zip = ReadFileBytes(here / zipName);
  ASSERT_FALSE(zip.empty());
  EXPECT_TRUE(zip == ReadFileBytes(there / zipName)) << "the two zips differ";
  EXPECT_EQ(ReadFileBytes(here / (zipName + ".sha256")), ReadFileBytes(there / (zipName + ".sha256")));
  // The commit's time is in the bytes: another commit, another zip.
  ASSERT_EQ(Pack(there, kCommitTime + 3600).status, 0);
  EXPECT_FALSE(zip == ReadFileBytes(there / zipName)) << "the zip does not carry the commit's time";
}

// A release folder that lacks a file, or holds one that is not ours, is not packed, and a zip
// from before is not left to be taken for this one.
TEST(ReleasePackage, IsNotPackedWithAFileMissingOrAStrangerInIt) {
  const struct {
    const char* what;
    std::function<void(const fs::path& release)> spoil;
    std::string says;
  } cases[] = {
      {"the update's clock missing", [](const fs::path& release) { fs::remove(release / "Update/Tarquel Clock.asi"); },
       "lacks what players need: " + kRelease + "/Update/Tarquel Clock.asi"},
      {"the README missing", [](const fs::path& release) { fs::remove(release / "Tarquel README.txt"); },
       "lacks what players need: " + kRelease + "/Tarquel README.txt"},
      {"a file left over", [](const fs::path& release) { std::ofstream(release / "First install/old.asi") << "old"; },
       "holds what is no part of the release: " + kRelease + "/First install/old.asi"},
      {"a folder left over", [](const fs::path& release) { fs::create_directories(release / "Update/asi"); },
       "holds what is no part of the release: " + kRelease + "/Update/asi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const emu::GameFolder scratch;
    const fs::path dist = scratch.Path() / "dist";
    ASSERT_NO_FATAL_FAILURE(Install(dist));
    const fs::path zip = dist / (kRelease + ".zip"), checksum = dist / (kRelease + ".zip.sha256");
    std::ofstream(zip) << "an earlier zip";
    std::ofstream(checksum) << "its checksum";
    c.spoil(dist / kRelease);
    const ProgramRun run = Pack(dist);
    EXPECT_NE(run.status, 0) << run.out;
    // CMake wraps its messages' lines.
    const std::string said = std::regex_replace(run.err, std::regex(R"(\s+)"), " ");
    EXPECT_NE(said.find(c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << run.err;
    EXPECT_FALSE(fs::exists(zip)) << "a zip is left";
    EXPECT_FALSE(fs::exists(checksum)) << "a checksum is left";
  }
}

// The README players read first: it carries the version it came with, names every folder and
// file of the download, says which folder goes where, and how to update without losing one's
// settings.
TEST(PlayersReadme, CarriesTheVersionNamesEveryFileAndSaysWhichFolderGoesWhere) {
  const std::string readme = ReadFileBytes(kWindowsBuild / "packaging/Tarquel README.txt");
  ASSERT_FALSE(readme.empty()) << "the Windows build made no players' README";
  EXPECT_NE(readme.find("version " TARQUEL_VERSION), std::string::npos);
  EXPECT_EQ(readme.find('@'), std::string::npos) << "a placeholder is left";
  for (const char* folder : kPackageFolders) {
    const std::string name = *folder == '\0' ? kRelease : fs::path(folder).parent_path().filename().string();
    EXPECT_NE(readme.find(name), std::string::npos) << "the folder " << folder << " is not named as " << name;
  }
  for (const PackageFile& file : kPackageFiles) {
    const std::string name = fs::path(file.entry).filename().string();
    EXPECT_NE(readme.find(name), std::string::npos) << "the file " << file.entry << " is not named as " << name;
  }
  const size_t updating = readme.find("\r\nUpdating\r\n--------\r\n");
  ASSERT_NE(updating, std::string::npos) << "no section \"Updating\"";
  const size_t next = readme.find("\r\n\r\n\r\n", updating);
  const std::string section = readme.substr(updating, next == std::string::npos ? std::string::npos : next - updating);
  for (const char* says : {"Update", "Tarquel Clock.asi", "Tarquel HaltGlimmer.asi", ".ini"})
    EXPECT_NE(section.find(says), std::string::npos) << "\"Updating\" does not name " << says << ":\n" << section;
}

// Each release says what it holds for players: the changelog starts with the version built.
TEST(Changelog, StartsWithTheVersionBeingBuilt) {
  std::istringstream changelog(ReadFileBytes(kSource / "CHANGELOG.md"));
  std::string line;
  while (std::getline(changelog, line) && !line.starts_with("## ")) {
  }
  EXPECT_TRUE(line.starts_with("## " TARQUEL_VERSION) &&
              (line.size() == 3 + std::strlen(TARQUEL_VERSION) || line[3 + std::strlen(TARQUEL_VERSION)] == ' '))
      << "the first release in CHANGELOG.md is \"" << line << "\"; the build's version is " << TARQUEL_VERSION;
}

}  // namespace
}  // namespace tarquel::test
