#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The .netrc file curl takes logins from: found and checked here, read by curl itself.
class NetrcFile {
 public:
  static constexpr std::size_t kLargest = 1024 * 1024;

  // The user's ~/.netrc: below $HOME, else below the home the password database names.
  static std::string UserDefault();
  // What keeps curl from reading the file at `path` (missing, a folder, a FIFO that would hold
  // it, over 1 MiB, ...), if anything, for a line that names the file; `absent` says
  // whether it is simply not there.
  static std::optional<std::string> Unfit(const std::string& path, bool* absent = nullptr);
};
