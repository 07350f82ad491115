// What loads the plug-ins: the script host and an ASI loader in the game's main folder.
#include "checker/checks.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "script_host_imports.h"
#include "shared/library_files/library_file.h"
#include "shared/text/plain_text.h"

namespace tarquel::check {

namespace {

using library_files::FileFormat;

// A file in the game folder under one of these names is what the game or Windows loads in place
// of the system's DLL of that name, and an ASI loader goes by one of them to be loaded at all. The
// players' README lists the same names. Names of DLLs that the game ships itself (its video
// codec's) are left out: the game's own file there would pass for a loader.
constexpr const char* kAsiLoaderNames[] = {
    "dinput8.dll", "dsound.dll",    "version.dll",   "winmm.dll",     "winhttp.dll",   "wininet.dll",     "dxgi.dll",
    "d3d9.dll",    "d3d10.dll",     "d3d11.dll",     "d3d12.dll",     "ddraw.dll",     "dinput.dll",      "msacm32.dll",
    "msvfw32.dll", "xinput1_1.dll", "xinput1_2.dll", "xinput1_3.dll", "xinput1_4.dll", "xinput9_1_0.dll",
};

const char kScriptHost[] = "ScriptHookV.dll";

const char kPutScriptHost[] =
    "put ScriptHookV.dll, the script host for this game, in the game's main folder, beside the game's .exe";
const char kReplaceScriptHost[] = "replace it with ScriptHookV.dll, the script host for this game";

// The folder's entries by their names in lower case, as Windows finds a file whatever the case of
// its name; of names alike but for case, the first in order.
std::map<std::string, std::string> EntriesByLowerName(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    auto [at, added] = entries.try_emplace(text::Lower(name), name);
    if (!added && name < at->second) at->second = name;
  }
  return entries;
}

// Why the file at `path` is not a 64-bit Windows DLL, in words that follow "it is"; nothing when
// it is one.
std::optional<std::string> NotA64BitDll(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) return "a folder, not a DLL";
  if (!fs::is_regular_file(status)) return "not an ordinary file";
  const std::optional<std::string> head = library_files::ReadHead(path);
  if (!head) return "a file that cannot be read (no permission, or another program holds it)";
  switch (library_files::FormatOf(*head)) {
    case FileFormat::Pe64Dll: return std::nullopt;
    case FileFormat::Pe32Dll: return "a 32-bit Windows DLL, and the game, a 64-bit program, loads only 64-bit ones";
    case FileFormat::PeProgram: return "a Windows program, not a DLL";
    case FileFormat::PeOtherMachine: return "a Windows DLL for another kind of processor, not a 64-bit one";
    case FileFormat::Elf32:
    case FileFormat::Elf64: return "a Linux library, not a Windows DLL";
    case FileFormat::Unknown: break;
  }
  return "not a Windows DLL at all";
}

void CheckScriptHost(const std::map<std::string, std::string>& entries, FolderReport& out) {
  const auto found = entries.find(text::Lower(kScriptHost));
  if (found == entries.end()) {
    out.scriptHost = "not here";
    out.warnings.push_back({"no script host", std::string(kScriptHost) +
                                                  " is not here, and without the script host the game loads no "
                                                  "Tarquel plug-in: " +
                                                  kPutScriptHost});
    return;
  }
  const std::string& name = found->second;
  if (const std::optional<std::string> why = NotA64BitDll(name)) {
    out.scriptHost = "here, but " + *why;
    out.warnings.push_back(
        {"wrong script host",
         name + " is " + *why + ": it is not the script host the plug-ins need; " + kReplaceScriptHost});
    return;
  }
  const size_t count = std::size(kScriptHostImports);
  const std::optional<std::vector<std::string>> exports = library_files::ExportedNames(name);
  if (!exports) {
    out.scriptHost = "here, but its table of exported functions cannot be read";
    out.warnings.push_back({"wrong script host", name +
                                                     " is a 64-bit DLL whose table of exported functions cannot be "
                                                     "read, damaged or cut short: " +
                                                     kReplaceScriptHost});
    return;
  }
  std::vector<std::string> missing;
  for (const HostImport& import : kScriptHostImports) {
    if (std::find(exports->begin(), exports->end(), import.exported) == exports->end())
      missing.push_back(std::string(import.name) + " (" + import.exported + ")");
  }
  if (missing.empty()) {
    out.scriptHost = "here, a 64-bit DLL with the " + std::to_string(count) + " functions the plug-ins import";
    return;
  }
  out.scriptHost = "here, but without " +
                   (missing.size() == count ? std::string("any") : std::to_string(missing.size())) + " of the " +
                   std::to_string(count) + " functions the plug-ins import";
  out.warnings.push_back(
      {"script host lacks functions",
       name + " lacks " + (missing.size() == count ? "all " : std::to_string(missing.size()) + " of the ") +
           std::to_string(count) + " functions the plug-ins import from it: " + Listed(missing) +
           ". Windows loads no plug-in whose imports it cannot all find. It is an old script host, or another DLL "
           "under its name: " +
           kReplaceScriptHost});
}

// A file under a loader's name that is no 64-bit DLL (`why`), beside the loader `loader` if any.
std::string WrongLoaderText(const std::string& name, const std::string& why, const std::string& loader) {
  return name + " is " + why +
         ": under a name the game loads a DLL by, it is no ASI loader, and it may keep the game from starting; " +
         (loader.empty() ? "put an ASI loader built for 64-bit games in its place"
                         : loader + " is the ASI loader here: if " + name + " is left over, delete it");
}

void CheckAsiLoader(const std::map<std::string, std::string>& entries, FolderReport& out) {
  std::string loader;
  std::vector<std::pair<std::string, std::string>> wrong;  // a file under a loader's name, and what it is
  for (const char* name : kAsiLoaderNames) {
    const auto found = entries.find(text::Lower(name));
    if (found == entries.end()) continue;
    if (const std::optional<std::string> why = NotA64BitDll(found->second))
      wrong.emplace_back(found->second, *why);
    else if (loader.empty())
      loader = found->second;
  }
  out.asiLoader = !loader.empty() ? loader + ", a 64-bit DLL" : wrong.empty() ? "none" : "none that the game loads";
  for (const auto& [name, why] : wrong)
    out.warnings.push_back({"wrong ASI loader", WrongLoaderText(name, why, loader)});
  if (loader.empty() && wrong.empty()) {
    out.warnings.push_back(
        {"no ASI loader",
         "no ASI loader is here, and the game loads .asi plug-ins only through one: get an ASI loader built for "
         "64-bit games and put it in the game's main folder, beside the game's .exe, as dinput8.dll (or under "
         "another name such loaders go by: Tarquel README.txt lists them)"});
  }
}

}  // namespace

std::span<const char* const> AsiLoaderNames() { return kAsiLoaderNames; }

void CheckLoading(FolderReport& out) {
  const std::map<std::string, std::string> entries = EntriesByLowerName(".");
  CheckScriptHost(entries, out);
  CheckAsiLoader(entries, out);
}

}  // namespace tarquel::check
