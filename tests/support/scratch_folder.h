// A folder of a test's own under the temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tarquel::test {

class ScratchFolder {
 public:
  // A new folder named `stem` and a random number, so that tests running side by side, under Wine
  // too, never share one.
  explicit ScratchFolder(const std::string& stem) {
    std::random_device random;
    do {
      path_ = std::filesystem::temp_directory_path() / (stem + "." + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  ~ScratchFolder() {
    std::error_code ignored;
    // A file made read-only would keep Windows from removing it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tarquel::test
