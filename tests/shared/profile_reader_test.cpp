// Conformance tests for the shared settings reader.
//
// Conformance tests for the emulator's settings-file reader: each behaviour is a table of
// cases run over files written with CRLF, LF and CR line endings, and every output buffer
// starts filled with a sentinel so that what a call wrote, and what it left alone, shows.

#include "shared/settings_files/profile_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/utf16_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using tarquel::profile::ProfileGetInt;
using tarquel::profile::ProfileGetString;
using tarquel::profile::ResolveProfilePath;

// Every output buffer starts filled with this byte, so a byte still equal to it after the call is
// one the call left alone; Show prints runs of it as "<CC xN>".
constexpr char kSentinel = '\xCC';
// Bytes past the size handed to the call, to catch writes beyond the buffer.
constexpr uint32_t kGuard = 16;
// Room enough that no value read with it here is cut; tests about cutting pass smaller sizes.
constexpr uint32_t kBig = 256;

// Renders bytes readably: NUL as \0, other unprintables as \xNN, runs of sentinel collapsed.
std::string Show(std::string_view bytes) {
  // Backslash is doubled so that a real backslash cannot be mistaken for the "\0" or "\xNN"
  // escapes. Example: the bytes 'a', NUL and three sentinels show as "a\0<CC x3>".
  std::string shown;
  for (size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // Compares char with char, so 0xCC matches whether or not char is signed; c is only used for
    // the range checks below.
    if (bytes[i] == kSentinel) {
      size_t run = 0;
      while (i < bytes.size() && bytes[i] == kSentinel) ++run, ++i;
      shown += "<CC x" + std::to_string(run) + ">";
      continue;
    }
    if (c == 0) {
      shown += "\\0";
    } else if (c == '\\') {
      shown += "\\\\";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
    ++i;
  }
  return shown;
}

// The result of one string call: the return value and the whole buffer, including the guard bytes
// past the size the call was given.
struct StringCall {
  uint32_t ret;
  std::string buffer;  // size + kGuard bytes as the call left them
};

// The call is told only `size`, but the buffer is kGuard bytes longer, so any write past `size`
// changes a guard byte and shows in ExpectBuffer. With size 0 the buffer is 16 sentinels, and all
// of them must stay.
StringCall GetString(const std::string& path, const char* section, const char* key, const char* defaultValue,
                     uint32_t size) {
  std::string buffer(size + kGuard, kSentinel);
  const uint32_t ret = ProfileGetString(path, section, key, defaultValue, buffer.data(), size);
  return {ret, buffer};
}

// The call must have written exactly `written` at the start and nothing else.
void ExpectBuffer(const StringCall& call, std::string_view written) {
  // The expectation is padded with sentinels to the full buffer length, so the guard bytes and the
  // unwritten tail are checked too. Comparing Show forms makes a mismatch readable. Example:
  // written "a\0" with size 2 expects 'a', NUL and 16 sentinels.
  std::string expected(written);
  expected.resize(call.buffer.size(), kSentinel);
  EXPECT_EQ(Show(expected), Show(call.buffer)) << "buffer as written (sentinel = CC)";
}

// The return value is checked first and the buffer second, so both appear in a failure message.
void ExpectString(const StringCall& call, std::string_view written, uint32_t ret) {
  EXPECT_EQ(ret, call.ret) << "return value";
  ExpectBuffer(call, written);
}

// A directory of its own for each fixture, removed with everything in it when the fixture ends.
// Copying is deleted so that the directory is removed exactly once.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    for (;;) {
      // A random suffix is retried until create_directory reports that it made a new directory; it
      // returns false when the name already exists.
      path_ = fs::temp_directory_path() / ("profile_reader_test." + std::to_string(random()));
      if (fs::create_directory(path_)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Writes the bytes exactly as given: binary mode keeps CR and LF untranslated, and trunc makes a
// rewrite replace the old contents, which ReadsFileAfreshOnEveryCall relies on. Parent directories
// are made first.
std::string WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close, so a failure while flushing the data counts as well.
  EXPECT_TRUE(out) << "could not write " << path;
  return path.string();
}

// `name` becomes the test-name suffix; `text` is the line ending written after every line.
struct LineEnding {
  const char* name;
  const char* text;
};

// Each TEST_P runs once for each of the three line endings, and every test gets a fresh fixture
// and so a fresh, empty directory.
class ProfileReaderTest : public ::testing::TestWithParam<LineEnding> {
 protected:
  std::string Eol() const { return GetParam().text; }

  // Each line, the last one too, ended with the line ending under test.
  std::string Join(const std::vector<std::string>& lines) const {
    std::string text;
    for (const std::string& line : lines) text += line + Eol();
    return text;
  }

  // `name` is taken relative to the fixture's directory, and the lines are joined with the line
  // ending under test.
  std::string Write(const std::string& name, const std::vector<std::string>& lines) {
    return WriteBytes(dir_.path() / name, Join(lines));
  }

  // Nothing is ever written under this name, so it stands for a file that is not there.
  std::string Missing() const { return (dir_.path() / "missing.ini").string(); }

  TempDir dir_;
};

// The lambda turns each parameter into the suffix CRLF, LF or CR of the test names.
INSTANTIATE_TEST_SUITE_P(LineEndings, ProfileReaderTest,
                         ::testing::Values(LineEnding{"CRLF", "\r\n"}, LineEnding{"LF", "\n"}, LineEnding{"CR", "\r"}),
                         [](const ::testing::TestParamInfo<LineEnding>& info) { return std::string(info.param.name); });

// Text no file here contains, so a returned default is recognisable; being 9 bytes long, it makes
// default results return 9.
constexpr const char* kDefault = "<default>";

TEST_P(ProfileReaderTest, ReadsLinesAsWindowsDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* section;
    const char* key;
    const char* expected;
  };
  // Several rules are checked from both sides. For example, "[a]b]" must answer to the section
  // "a]b" and must not answer to "a".
  const Case cases[] = {
      {"plain key", {"[S]", "Key=value"}, "S", "Key", "value"},
      {"whitespace around name, '=' and value end dropped, inner kept",
       {"[S]", "  Key \t=  a b  c \t "},
       "S",
       "Key",
       "a b  c"},
      {"leading whitespace before a header", {" \t[S]", "Key=v"}, "S", "Key", "v"},
      {"header name trimmed", {"[  S  ]", "Key=v"}, "S", "Key", "v"},
      {"text after ']' ignored", {"[S] ; old name", "Key=v"}, "S", "Key", "v"},
      {"header runs to the last ']'", {"[a]b]", "Key=v"}, "a]b", "Key", "v"},
      {"not cut at the first ']'", {"[a]b]", "Key=v"}, "a", "Key", kDefault},
      {"'[' without ']' is an ordinary key line", {"[S]", "[Key=v"}, "S", "[Key", "v"},
      {"'[' without ']' opens no section", {"[S]", "[T", "Key=v"}, "S", "Key", "v"},
      {"'[' without ']' is no section name", {"[S]", "[T", "Key=v"}, "T", "Key", kDefault},
      {"first '=' splits", {"[S]", "Key = a = b"}, "S", "Key", "a = b"},
      {"comment never matches", {"[S]", ";Key=v"}, "S", "Key", kDefault},
      {"indented comment never matches", {"[S]", "  ;Key=v"}, "S", ";Key", kDefault},
      {"'#' is ordinary text", {"[S]", "#Key=v"}, "S", "#Key", "v"},
      {"'#' does not comment a line out", {"[S]", "#Key=v", "Key=w"}, "S", "Key", "w"},
      {"no inline comments", {"[S]", "XCoord=50 ; right"}, "S", "XCoord", "50 ; right"},
      {"line without '=' is not a key", {"[S]", "Key"}, "S", "Key", kDefault},
      {"line without '=' hides no later key", {"[S]", "Key", "Key=v"}, "S", "Key", "v"},
      {"key before any section not found", {"Key=v", "[S]"}, "S", "Key", kDefault},
      {"key before any section not found under ''", {"Key=v", "[S]"}, "", "Key", kDefault},
      {"empty key name finds a nameless key", {"[S]", "=v"}, "S", "", "v"},
      {"empty key name finds no other key", {"[S]", "Key=v"}, "S", "", kDefault},
      {"section names ignore case", {"[Settings]", "XCoord=5"}, "sETTINGS", "XCoord", "5"},
      {"key names ignore case", {"[S]", "XCoord=5"}, "S", "xcoord", "5"},
      {"only the first of duplicate sections", {"[S]", "A=1", "[s]", "A=2"}, "S", "A", "1"},
      {"second duplicate section not searched", {"[S]", "A=1", "[S]", "B=2"}, "S", "B", kDefault},
      {"first duplicate key wins", {"[S]", "A=1", "a=2"}, "S", "A", "1"},
      {"key of the next section not found", {"[S]", "[T]", "A=1"}, "S", "A", kDefault},
      {"missing section", {"[S]", "A=1"}, "T", "A", kDefault},
      {"blank lines inside a section", {"[S]", "", " \t ", "A=1"}, "S", "A", "1"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.what);
    // Each case gets its own file, so no case can see another case's lines.
    const std::string path = Write("case" + std::to_string(i) + ".ini", c.lines);
    // A value that is found, or a default, comes back followed by one NUL, and the return value
    // counts the bytes before that NUL.
    ExpectString(GetString(path, c.section, c.key, kDefault, kBig), std::string(c.expected) + '\0',
                 static_cast<uint32_t>(strlen(c.expected)));
  }
}

TEST_P(ProfileReaderTest, LastLineNeedsNoLineEnd) {
  // WriteBytes is used instead of Write because Join ends every line, the last one included.
  const std::string path = WriteBytes(dir_.path() / "x.ini", "[S]" + Eol() + "A=1");
  ExpectString(GetString(path, "S", "A", kDefault, kBig), "1\0"s, 1);
}

TEST_P(ProfileReaderTest, StripsOnePairOfMatchingQuotes) {
  struct Case {
    std::string value;
    std::string expected;
  };
  // Only one outer pair of the same quote character is stripped, after the value has been trimmed.
  // A lone quote, mismatched quotes or inner quotes stay. Example: "a"b" loses only its first and
  // last quote and reads as a"b.
  const Case cases[] = {
      {R"("abc")", "abc"},
      {"'abc'", "abc"},
      {R"("")", ""},
      {"''", ""},
      {R"(")", R"(")"},
      {"'", "'"},
      {R"("abc)", R"("abc)"},
      {R"(abc")", R"(abc")"},
      {R"("abc')", R"("abc')"},
      {R"(" a  b ")", " a  b "},
      {R"("a"b")", R"(a"b)"},
      {R"(""abc"")", R"("abc")"},
      {R"(  "x"  )", "x"},
      {R"(a"b"c)", R"(a"b"c)"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": Key=" << c.value);
    const std::string path = Write("case" + std::to_string(i) + ".ini", {"[S]", "Key=" + c.value});
    ExpectString(GetString(path, "S", "Key", kDefault, kBig), c.expected + '\0',
                 static_cast<uint32_t>(c.expected.size()));
  }
}

TEST_P(ProfileReaderTest, EmptyValueIsNotAMissingKey) {
  struct Case {
    const char* what;
    std::string line;
    const char* key;
    const char* defaultValue;
    std::string expected;
  };
  // A key whose value is empty, blank or "" returns an empty string, not the default. A default
  // loses trailing whitespace only and keeps its quotes; a null default reads as empty and returns
  // 0.
  const Case cases[] = {
      {"empty value", "Key=", "Key", "dflt", ""},
      {"value of blanks only", "Key=  \t", "Key", "dflt", ""},
      {"empty quotes", R"(Key="")", "Key", "dflt", ""},
      {"missing key", "Other=1", "Key", "dflt", "dflt"},
      {"default loses trailing spaces", "Other=1", "Key", "dflt   ", "dflt"},
      {"default keeps leading and inner spaces", "Other=1", "Key", "  a  b  ", "  a  b"},
      {"default of spaces only", "Other=1", "Key", "    ", ""},
      {"null default", "Other=1", "Key", nullptr, ""},
      {"default keeps its quotes", "Other=1", "Key", R"("q")", R"("q")"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.what);
    const std::string path = Write("case" + std::to_string(i) + ".ini", {"[S]", c.line});
    ExpectString(GetString(path, "S", c.key, c.defaultValue, kBig), c.expected + '\0',
                 static_cast<uint32_t>(c.expected.size()));
  }
}

TEST_P(ProfileReaderTest, CutsValueToBuffer) {
  const std::string path = Write("x.ini", {"[S]", "Plain=abcdef", R"(Quoted="abcdef")"});
  struct Case {
    const char* key;
    uint32_t size;
    std::string written;
    uint32_t ret;
  };
  // With size n, at most n-1 bytes are written, followed by a NUL, and the return counts the bytes
  // before that NUL. Example: size 6 on "abcdef" writes "abcde" and a NUL and returns 5. Quotes
  // are stripped before the cut, so size 7 holds all of abcdef. Size 0 writes nothing.
  const Case cases[] = {
      {"Plain", 0, "", 0},
      {"Plain", 1, "\0"s, 0},
      {"Plain", 2, "a\0"s, 1},
      {"Plain", 6, "abcde\0"s, 5},
      {"Plain", 7, "abcdef\0"s, 6},  // exact fit
      {"Plain", kBig, "abcdef\0"s, 6},
      {"Quoted", 7, "abcdef\0"s, 6},  // quotes go before the cut
      {"Quoted", 4, "abc\0"s, 3},
      {"Missing", 3, "<d\0"s, 2},  // the default is cut alike
      {"Missing", 1, "\0"s, 0},
      {"Missing", 0, "", 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": key " << c.key << ", size " << c.size);
    ExpectString(GetString(path, "S", c.key, kDefault, c.size), c.written, c.ret);
  }
  // A null buffer returns 0 even with a size given.
  EXPECT_EQ(0u, ProfileGetString(path, "S", "Plain", kDefault, nullptr, kBig)) << "null buffer";
}

TEST_P(ProfileReaderTest, ListsKeysOfASection) {
  // ";Comment=2" and "Bare" are not key lines. "  second = 2" is listed trimmed and "=nameless" as
  // an empty name. The later section "[s]" is not merged in, so Late is not listed.
  const std::string path =
      Write("x.ini", {"[S]", "First=1", ";Comment=2", "Bare", "  second = 2", "FIRST=again", "=nameless",
                      "Third=", "[Empty]", "[T]", "Other=1", "[s]", "Late=1", "[Nameless]", "=v", "Key=1"});
  // Every key line is listed as it stands, a repeated name and an empty one too.
  const std::string full = "First\0second\0FIRST\0\0Third\0\0"s;  // 26 bytes before the final NUL
  struct Case {
    const char* section;
    const char* defaultValue;
    uint32_t size;
    std::string written;
    uint32_t ret;
  };
  // The return counts each name with its NUL, but not the final NUL. When the list does not fit,
  // the return is size - 2 and the last two bytes written are both NUL, the cut name being
  // shortened. Example: size 26 gives "...Thir" followed by two NULs and returns 24, and size 27
  // returns 25 even though everything fits.
  const Case cases[] = {
      {"S", kDefault, kBig, full, 26},
      {"s", kDefault, kBig, full, 26},
      {"S", kDefault, 28, full, 26},  // one byte to spare
      {"S", kDefault, 27, full, 25},  // just fits: Windows still calls it cut
      {"S", kDefault, 26, "First\0second\0FIRST\0\0Thir\0\0"s, 24},
      {"S", kDefault, 16, "First\0second\0F\0\0"s, 14},
      {"S", kDefault, 14, "First\0second\0\0"s, 12},  // a middle name just fits
      {"S", kDefault, 3, "F\0\0"s, 1},
      {"S", kDefault, 2, "\0\0"s, 0},
      {"S", kDefault, 1, "\0"s, 0},
      {"S", kDefault, 0, "", 0},
      // A list that would start with its final NUL gives way to the default, as plain text.
      {"Empty", kDefault, kBig, "<default>\0"s, 9},
      {"Nameless", kDefault, kBig, "<default>\0"s, 9},
      {"Missing", "dflt  ", kBig, "dflt\0"s, 4},
      {"Missing", "dflt", 4, "dfl\0"s, 3},
      {"Missing", nullptr, kBig, "\0"s, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": section " << c.section << ", size " << c.size);
    ExpectString(GetString(path, c.section, nullptr, c.defaultValue, c.size), c.written, c.ret);
  }
}

TEST_P(ProfileReaderTest, ListsSectionNames) {
  // Lines before the first header, "[]" and "[Broken" give no name. "[ Two ]" is listed trimmed,
  // "[Three] trailing" as Three, and the repeat "[one]" is listed again.
  const std::string listed =
      Write("listed.ini", {"Loose=1", "[One]", "A=1", "[ Two ]", "[one]", "[]", "[Three] trailing", "[Broken"});
  const std::string none = Write("none.ini", {"Loose=1", ";[Commented]"});
  // Every header is listed, a repeated name too; one with an empty name is not.
  const std::string full = "One\0Two\0one\0Three\0\0"s;  // 18 bytes before the final NUL
  struct Case {
    std::string path;
    const char* defaultValue;
    uint32_t size;
    std::string written;
    uint32_t ret;
  };
  // Cutting follows the key-list rule: size 19 returns 17, and size 9 holds "One", "Two" and the
  // closing NUL and returns 7. A file with no headers, or no file at all, gives an empty list and
  // returns 0.
  const Case cases[] = {
      {listed, kDefault, kBig, full, 18},
      {listed, kDefault, 20, full, 18},
      {listed, kDefault, 19, full, 17},  // just fits: Windows still calls it cut
      {listed, kDefault, 18, "One\0Two\0one\0Thre\0\0"s, 16},
      {listed, kDefault, 9, "One\0Two\0\0"s, 7},
      {listed, kDefault, 2, "\0\0"s, 0},
      {listed, kDefault, 1, "\0"s, 0},
      {listed, kDefault, 0, "", 0},
      {none, kDefault, kBig, "\0"s, 0},
      {Missing(), "dflt ", kBig, "\0"s, 0},  // the default never stands in for sections
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.path << ", size " << c.size);
    // The key is ignored when no section is given.
    ExpectString(GetString(c.path, nullptr, "A", c.defaultValue, c.size), c.written, c.ret);
  }
}

TEST_P(ProfileReaderTest, ReadsIntegers) {
  const std::string hugePlus7 = "1" + std::string(198, '0') + "7";  // 10^199 + 7, 200 digits
  struct Case {
    std::string value;
    uint32_t expected;
  };
  // An optional sign is followed by decimal digits. Reading stops at the first non-digit, so
  // "0x10" gives 0, and the result wraps modulo 2^32: 4294967297 gives 1 and -1 gives 4294967295.
  // Because 10^199 is a multiple of 2^32, 10^199 + 7 gives 7 and its negation gives 2^32 - 7.
  // Quotes are stripped first, and whitespace inside them is skipped.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"007", 7},
      {"-1", 4294967295u},  // a hot key of -1 is out of range, so it never fires
      {"42A9", 42},
      {"102abc", 102},
      {"12 ; note", 12},
      {"1 000", 1},
      {"abc", 0},
      {"-", 0},
      {"+", 0},
      {"- 5", 0},
      {"+-5", 0},
      {"0x10", 0},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-2147483648", 2147483648u},
      {"-4294967295", 1},
      {"99999999999999999999", 1661992959u},  // (10^20 - 1) mod 2^32
      {hugePlus7, 7},
      {"-" + hugePlus7, 4294967289u},
      {R"("12")", 12},
      {"'-3'", 4294967293u},
      {R"("  -5x")", 4294967291u},
      {R"(" ")", 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": Key=" << c.value);
    const std::string path = Write("case" + std::to_string(i) + ".ini", {"[S]", "Key=" + c.value});
    // 777 is never the expected result: a key that is present with no leading number gives 0, not
    // the default.
    EXPECT_EQ(c.expected, ProfileGetInt(path, "S", "Key", 777));
  }
}

TEST_P(ProfileReaderTest, IntegerDefaults) {
  const std::string path = Write("x.ini", {"[S]", "Empty=", "Blank=   ", "Quotes=\"\"", "Single=''", "Bare",
                                           ";Comment=5", "Zero=0", "[Numbered]", "12=x", "[Nothing]"});
  struct Case {
    std::string path;
    const char* section;
    const char* key;
    int32_t defaultValue;
    uint32_t expected;
  };
  const std::string missing = Missing();
  // Every empty read, whether the value is empty, blank or "", or the line is bare, commented or
  // missing, returns the default, while "Zero=0" returns 0. A negative default comes back as its
  // uint32 pattern: -1 as 4294967295 and INT32_MIN as 2147483648.
  const Case cases[] = {
      {path, "S", "Nothing", 5, 5},
      {path, "S", "Nothing", -1, 4294967295u},
      {path, "S", "Nothing", INT32_MIN, 2147483648u},
      {path, "T", "Zero", 5, 5},
      {path, "S", "Empty", 5, 5},
      {path, "S", "Blank", 5, 5},
      {path, "S", "Quotes", 5, 5},
      {path, "S", "Single", 5, 5},
      {path, "S", "Bare", 5, 5},
      {path, "S", "Comment", 5, 5},
      {path, "S", "Zero", 5, 0},
      // A null section or key asks for a list: its first name is read as the number.
      {path, nullptr, "Zero", 5, 0},
      {path, "S", nullptr, 5, 0},
      {path, "Numbered", nullptr, 5, 12},
      {path, "Nothing", nullptr, 5, 5},
      {path, "T", nullptr, 5, 5},
      {missing, nullptr, nullptr, 5, 5},
      {missing, "S", "Zero", 5, 5},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": section " << (c.section ? c.section : "(null)") << ", key "
                                      << (c.key ? c.key : "(null)"));
    EXPECT_EQ(c.expected, ProfileGetInt(c.path, c.section, c.key, c.defaultValue));
  }
}

TEST_P(ProfileReaderTest, Utf8ByteOrderMarkHidesFirstSection) {
  // The UTF-8 byte-order mark is placed before the first header only, so [Other] later in the same
  // file must still read normally.
  const std::string path = Write("bom.ini", {"\xEF\xBB\xBF[Settings]", "XCoord=50", "[Other]", "XCoord=60"});
  ExpectString(GetString(path, "Settings", "XCoord", kDefault, kBig), "<default>\0"s, 9);
  EXPECT_EQ(7u, ProfileGetInt(path, "Settings", "XCoord", 7));
  EXPECT_EQ(60u, ProfileGetInt(path, "Other", "XCoord", 7));

  const StringCall sections = GetString(path, nullptr, nullptr, "", kBig);
  // Walks the NUL-separated names until the empty name that the final NUL makes.
  for (const char* name = sections.buffer.data(); *name != '\0'; name += strlen(name) + 1) {
    EXPECT_STRNE("Settings", name) << "a header behind the mark must not be listed as such";
  }
}

TEST_P(ProfileReaderTest, ReadsUtf16WithByteOrderMark) {
  // Each character of the line ending is widened to one UTF-16 unit, so the file keeps the line
  // ending under test.
  std::u16string text;
  for (const std::u16string& line :
       {std::u16string(u"[Settings]"), std::u16string(u"Name=Caf\u00E9 \u20AC \u4E2D \U0001F600!"),
        std::u16string(u"XCoord = 50")}) {
    text += line;
    for (const char c : Eol()) text.push_back(static_cast<char16_t>(c));
  }
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "UTF-16 LE" : "UTF-16 BE");
    const std::string path =
        WriteBytes(dir_.path() / (little ? "le.ini" : "be.ini"), tarquel::test::Utf16Bytes(text, little));

    // The section is given in another case than in the file, to show that names still match
    // without regard to case after decoding.
    EXPECT_EQ(50u, ProfileGetInt(path, "settings", "XCoord", 7));
    // Narrowed to Windows-1252: e-acute and the euro sign have codes there; what it lacks,
    // each half of a surrogate pair too, reads as '?'.
    ExpectString(GetString(path, "Settings", "Name", kDefault, kBig),
                 "Caf\xE9 \x80 ? ?"
                 "?!\0"s,
                 12);
    ExpectString(GetString(path, nullptr, nullptr, kDefault, kBig), "Settings\0\0"s, 9);
  }
}

TEST_P(ProfileReaderTest, NulBytesStayInsideTheirLine) {
  // The last line is cut short by end of file right after a NUL, to show nothing reads on.
  const std::string bytes = Join({"[S]", "Key=ab\0cd"s,
                                  "Number=12\0"
                                  "34"s,
                                  "Next=1"}) +
                            "Last=xy\0"s;
  const std::string path = WriteBytes(dir_.path() / "nul.ini", bytes);

  ExpectString(GetString(path, "S", "Key", kDefault, kBig), "ab\0"s, 2);
  EXPECT_EQ(12u, ProfileGetInt(path, "S", "Number", 7));
  ExpectString(GetString(path, "S", "Next", kDefault, kBig), "1\0"s, 1);
  ExpectString(GetString(path, "S", "Last", kDefault, kBig), "xy\0"s, 2);
  // Every key is listed in full after the NUL-bearing lines: 4 + 7 + 5 + 5 bytes with their NULs
  // make 21.
  ExpectString(GetString(path, "S", nullptr, kDefault, kBig), "Key\0Number\0Next\0Last\0\0"s, 21);
}

TEST_P(ProfileReaderTest, LongLinesAndLargeFiles) {
  const std::string longValue(1 << 20, 'x');
  std::vector<std::string> lines{"[Big]", "Value=" + longValue + "END", "After=1"};
  // About 5 MiB of other sections before the one looked up.
  const std::string filler(100, 'f');
  // Each filler section adds about 120 bytes across its two lines, so the 40000 of them lie
  // between [Big] and [Target].
  for (int i = 0; i < 40000; ++i) {
    lines.push_back("[Filler" + std::to_string(i) + "]");
    lines.push_back("Key=" + filler);
  }
  lines.insert(lines.end(), {"[Target]", "Key=found"});
  const std::string path = Write("big.ini", lines);

  // At size 64 only 63 of the x's fit, so the END after the million x's is never reached.
  ExpectString(GetString(path, "Big", "Value", kDefault, 64), std::string(63, 'x') + '\0', 63);
  ExpectString(GetString(path, "Big", "After", kDefault, kBig), "1\0"s, 1);
  ExpectString(GetString(path, "Target", "Key", kDefault, kBig), "found\0"s, 5);
  // The section list is cut like any other: size 16 returns 14.
  ExpectString(GetString(path, nullptr, nullptr, kDefault, 16), "Big\0Filler0\0Fi\0\0"s, 14);
}

TEST_P(ProfileReaderTest, ReadsFileAfreshOnEveryCall) {
  const std::string path = Write("x.ini", {"[S]", "A=1"});
  EXPECT_EQ(1u, ProfileGetInt(path, "S", "A", 7));
  // The same path is rewritten in place, so a reader that kept the first contents would still
  // answer 1.
  Write("x.ini", {"[S]", "A=2"});
  EXPECT_EQ(2u, ProfileGetInt(path, "S", "A", 7));
  ExpectString(GetString(path, "S", "A", kDefault, kBig), "2\0"s, 1);
  // Once the file is removed, the default comes back, as for any missing file.
  fs::remove(path);
  EXPECT_EQ(7u, ProfileGetInt(path, "S", "A", 7));
}

class ProfilePathTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

// A directory standing at the path, and a path whose directory does not exist, must both read
// exactly like a missing file.
TEST_F(ProfilePathTest, MissingFileOrDirectoryReadsAsMissing) {
  const fs::path directory = dir_.path() / "dir.ini";
  fs::create_directory(directory);
  fs::create_directories(dir_.path() / "sub");
  const std::string cases[] = {
      (dir_.path() / "missing.ini").string(),
      directory.string(),
      (dir_.path() / "sub" / "missing.ini").string(),
      (dir_.path() / "nodir" / "missing.ini").string(),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << cases[i]);
    // Against a missing file the string default is trimmed, a key list falls back to the default,
    // and the section list stays empty.
    ExpectString(GetString(cases[i], "S", "A", "dflt  ", kBig), "dflt\0"s, 4);
    EXPECT_EQ(4294967295u, ProfileGetInt(cases[i], "S", "A", -1));
    ExpectString(GetString(cases[i], "S", nullptr, "dflt", kBig), "dflt\0"s, 4);
    ExpectString(GetString(cases[i], nullptr, nullptr, "dflt", kBig), "\0"s, 0);
    EXPECT_EQ(4294967295u, ProfileGetInt(cases[i], nullptr, nullptr, -1));
  }
}

TEST_F(ProfilePathTest, ResolvesFileNames) {
  struct Case {
    const char* fileName;
    const char* currentDirectory;
    const char* expected;
  };
  // Backslashes become slashes. A relative name with a directory part, even ".", is joined to the
  // current directory with its "./" kept, and a trailing slash on that directory is not doubled.
  // Only a bare name goes to the Windows directory, and absolute names stay as they are.
  const Case cases[] = {
      {"./asi/Tarquel Clock.ini", "/game", "/game/./asi/Tarquel Clock.ini"},
      {".\\asi\\x.ini", "/game", "/game/./asi/x.ini"},
      {"asi\\x.ini", "/game", "/game/asi/x.ini"},
      {"asi/x.ini", "/game/", "/game/asi/x.ini"},
      {"x.ini", "/game", "/win/x.ini"},
      {"/abs/x.ini", "/game", "/abs/x.ini"},
      {"\\abs\\x.ini", "/game", "/abs/x.ini"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.fileName);
    EXPECT_EQ(c.expected, ResolveProfilePath(c.fileName, c.currentDirectory, "/win"));
  }
}

TEST_F(ProfilePathTest, BareNameReadsFromWindowsDirectory) {
  const std::string game = (dir_.path() / "game").string();
  const std::string windows = (dir_.path() / "windows").string();
  // Three files with the same name but different contents, so the From value shows which directory
  // a name resolved to.
  WriteBytes(dir_.path() / "game" / "x.ini", "[S]\r\nFrom=game\r\n");
  WriteBytes(dir_.path() / "game" / "asi" / "x.ini", "[S]\r\nFrom=asi\r\n");
  WriteBytes(dir_.path() / "windows" / "x.ini", "[S]\r\nFrom=windows\r\n");
  struct Case {
    const char* fileName;
    std::string expected;
  };
  // "./x.ini" must reach the game directory, not the Windows one: a dot prefix is enough to stop a
  // name from being bare.
  const Case cases[] = {
      {"x.ini", "windows"},
      {"./x.ini", "game"},
      {".\\asi\\x.ini", "asi"},
      {"asi/x.ini", "asi"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << "case " << i << ": " << c.fileName);
    const std::string path = ResolveProfilePath(c.fileName, game, windows);
    ExpectString(GetString(path, "S", "From", kDefault, kBig), c.expected + '\0',
                 static_cast<uint32_t>(c.expected.size()));
  }
}

}  // namespace
