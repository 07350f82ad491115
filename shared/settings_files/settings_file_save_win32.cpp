// Saving a settings file on Windows: the read-only mark, share modes, a flush and MoveFileExW.
//
// The last step is MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: a rename on
// one drive, which either happens whole or not at all, and returns only once it is on the disk. The
// .bak is a copy made before it (settings_file_save.cpp), so the file never stops having its name.
// ReplaceFileW would keep the old file as the backup itself, but when it fails part-way it can
// leave the old file under the backup's name and none under its own
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2), which would then have to be undone.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared/settings_files/settings_file_replacement.h"

namespace tarquel::profile {
namespace {

namespace fs = std::filesystem;

std::string SystemWords(DWORD code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      text, sizeof text, nullptr);
  std::string words(text, length);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
  return words.empty() ? "Windows error " + std::to_string(code) : words;
}

std::string HeldOpen(const std::string& shown) {
  return shown +
         " is open in another program, which keeps others from changing it: nothing was saved. Close that "
         "program (a text editor, or the game), then save again";
}

// A failed step, with what the player can do about it where there is something.
std::string NotSaved(const std::string& shown, DWORD code) {
  std::string cause;
  std::string advice;
  switch (code) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return HeldOpen(shown);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      cause = "the disk is full";
      advice = ". Make room on it, then save again";
      break;
    case ERROR_ACCESS_DENIED:
      cause = "Windows denied access to its folder";
      advice = ". Allow writing in the folder, or run the editor as an administrator, then save again";
      break;
    case ERROR_WRITE_PROTECT: cause = "the drive is write-protected"; break;
    default: cause = SystemWords(code); break;
  }
  return "could not save " + shown + " (" + cause + "): it is as it was" + advice;
}

}  // namespace

Problem WhyNotReplaceable(const fs::path& path, const std::string& shown) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return shown +
           " is read-only: nothing was saved. Clear its read-only mark (right-click it, Properties, untick "
           "Read-only), then save again";
  }
  // The save reads the file (for the .bak) and renames over it, which needs the delete access of
  // every other program that has it open.
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return HeldOpen(shown);
    return std::nullopt;
  }
  CloseHandle(file);
  return std::nullopt;
}

Problem WriteThrough(const fs::path& temp, std::string_view bytes, const fs::path& /*like*/, const std::string& shown) {
  // A new file takes its folder's permissions, as the old one did.
  const HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return NotSaved(shown, GetLastError());
  DWORD code = ERROR_SUCCESS;
  for (size_t done = 0; done < bytes.size() && code == ERROR_SUCCESS;) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) {
      code = GetLastError();
    } else if (written == 0) {
      code = ERROR_WRITE_FAULT;
    }
    done += written;
  }
  if (code == ERROR_SUCCESS && !FlushFileBuffers(file)) code = GetLastError();
  if (!CloseHandle(file) && code == ERROR_SUCCESS) code = GetLastError();
  if (code != ERROR_SUCCESS) {
    DeleteFileW(temp.c_str());
    return NotSaved(shown, code);
  }
  return std::nullopt;
}

Problem MoveInPlace(const fs::path& temp, const fs::path& path, const std::string& shown) {
  if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return NotSaved(shown, GetLastError());
  }
  return std::nullopt;
}

}  // namespace tarquel::profile
