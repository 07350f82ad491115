// The version resources of the Windows files players get, read as Windows reads them.
//
// The version resources of the Windows files players get, read back as Windows reads them for a
// file's Properties: each file names itself, the product and the release's version, which is the
// one project() gives in CMakeLists.txt.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ShippedFile {
  const char* path;
  const char* describedAs;  // what its description starts with
  DWORD fileType;
};

const ShippedFile kShipped[] = {
    {TARQUEL_CLOCK_PLUGIN, "Tarquel Clock:", VFT_DLL},
    {TARQUEL_HALTGLIMMER_PLUGIN, "Tarquel HaltGlimmer:", VFT_DLL},
    {TARQUEL_CHECK_EXE, "Tarquel settings checker:", VFT_APP},
    {TARQUEL_SETTINGS_EXE, "Tarquel Settings:", VFT_APP},
};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
  std::string narrow;
  for (const wchar_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  return narrow;
}

// The file's whole version information block, empty when it has none.
std::vector<char> VersionInfo(const std::filesystem::path& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> info(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, info.data())) return {};
  return info;
}

std::optional<std::wstring> StringValue(const std::vector<char>& info, const std::wstring& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = L"\\StringFileInfo\\" + block + L"\\" + name;
  if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || value == nullptr) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(value);
  return std::wstring(text, wcsnlen(text, length));
}

// "1.2.3" as the fixed part of the resource holds it: 1 and 2 in the high word, 3 and 0 in the low.
std::pair<DWORD, DWORD> VersionWords(const std::string& version) {
  unsigned major = 0, minor = 0, patch = 0;
  EXPECT_EQ(std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch), 3) << version;
  return {(major << 16) | minor, patch << 16};
}

TEST(VersionResource, NamesTheFileTheProductAndTheReleasesVersion) {
  const auto [high, low] = VersionWords(TARQUEL_VERSION);
  for (const ShippedFile& shipped : kShipped) {
    const std::filesystem::path file = std::filesystem::path(shipped.path).make_preferred();
    SCOPED_TRACE(file.string());
    std::vector<char> info = VersionInfo(file);
    ASSERT_FALSE(info.empty()) << "GetFileVersionInfoW finds no version resource (error " << GetLastError() << ")";

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO))
        << "no fixed file information";
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, high) << "file version, high word pair, for " << TARQUEL_VERSION;
    EXPECT_EQ(fixed->dwFileVersionLS, low) << "file version, low word pair, for " << TARQUEL_VERSION;
    EXPECT_EQ(fixed->dwProductVersionMS, high) << "product version, high word pair, for " << TARQUEL_VERSION;
    EXPECT_EQ(fixed->dwProductVersionLS, low) << "product version, low word pair, for " << TARQUEL_VERSION;
    EXPECT_EQ(fixed->dwFileType, shipped.fileType) << "1 is a program, 2 a DLL";
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "no debug, pre-release or patched flags";

    // The strings, in the language and code page the resource lists: US English, Unicode.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4)
        << "no translation listed";
    const auto* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0409) << "language";
    EXPECT_EQ(translation[1], 1200) << "code page";
    wchar_t block[9];
    std::swprintf(block, std::size(block), L"%04x%04x", translation[0], translation[1]);

    const struct {
      const wchar_t* name;
      std::string expected;
    } strings[] = {
        {L"FileVersion", TARQUEL_VERSION},
        {L"ProductVersion", TARQUEL_VERSION},
        {L"ProductName", "Tarquel"},
        {L"OriginalFilename", file.filename().string()},
        {L"InternalName", file.stem().string()},
    };
    for (const auto& string : strings) {
      const std::optional<std::wstring> got = StringValue(info, block, string.name);
      ASSERT_TRUE(got.has_value()) << Narrow(string.name) << " is missing";
      EXPECT_EQ(Narrow(*got), string.expected) << Narrow(string.name);
    }
    const std::optional<std::wstring> description = StringValue(info, block, L"FileDescription");
    ASSERT_TRUE(description.has_value()) << "FileDescription is missing";
    EXPECT_TRUE(description->starts_with(Wide(shipped.describedAs)) &&
                description->size() > strlen(shipped.describedAs))
        << "FileDescription is \"" << Narrow(*description) << "\"; it should start with \"" << shipped.describedAs
        << "\" and say more";
  }
}

}  // namespace
