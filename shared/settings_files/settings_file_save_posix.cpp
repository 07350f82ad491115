// Saving a settings file on POSIX: write permission, fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "shared/settings_files/settings_file_replacement.h"

namespace tarquel::profile {
namespace {

namespace fs = std::filesystem;

// A failed step, with what the player can do about it where there is something.
std::string NotSaved(const std::string& shown, int code) {
  std::string cause;
  std::string advice;
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      cause = "the disk is full";
      advice = ". Make room on it, then save again";
      break;
    case EACCES:
    case EPERM:
      cause = "no permission to write in its folder";
      advice = ". Allow writing in the folder, then save again";
      break;
    case EROFS: cause = "the drive is read-only"; break;
    default: cause = std::system_category().message(code); break;
  }
  return "could not save " + shown + " (" + cause + "): it is as it was" + advice;
}

}  // namespace

Problem WhyNotReplaceable(const fs::path& path, const std::string& shown) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // Root may write a file that has no write permission at all, yet a player who took it from
  // everyone meant it to stay as it is.
  const bool noOneMayWrite = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (noOneMayWrite || (::access(path.c_str(), W_OK) != 0 && errno == EACCES)) {
    return shown +
           " is read-only: nothing was saved. Clear its read-only mark (give it write permission: chmod u+w), "
           "or ask its owner to, then save again";
  }
  return std::nullopt;
}

Problem WriteThrough(const fs::path& temp, std::string_view bytes, const fs::path& like, const std::string& shown) {
  const int file = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) return NotSaved(shown, errno);
  // The new file takes the old one's permissions; without them it has the usual ones for a new
  // file, which is no reason to fail.
  struct stat info {};
  if (::stat(like.c_str(), &info) == 0) (void)::fchmod(file, info.st_mode & 07777);
  int code = 0;
  for (size_t done = 0; done < bytes.size() && code == 0;) {
    const ssize_t written = ::write(file, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written == 0) {
      code = EIO;
    } else if (errno != EINTR) {
      code = errno;
    }
  }
  if (code == 0 && ::fsync(file) != 0) code = errno;
  if (::close(file) != 0 && code == 0) code = errno;
  if (code != 0) {
    ::unlink(temp.c_str());
    return NotSaved(shown, code);
  }
  return std::nullopt;
}

Problem MoveInPlace(const fs::path& temp, const fs::path& path, const std::string& shown) {
  if (::rename(temp.c_str(), path.c_str()) != 0) return NotSaved(shown, errno);
  // The rename is on the disk once the folder is: until then a power cut may bring back the old
  // file, which is whole too, so a folder that cannot be synced fails nothing.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    (void)::fsync(directory);
    ::close(directory);
  }
  return std::nullopt;
}

}  // namespace tarquel::profile
