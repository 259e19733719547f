#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where the user's downloads go, and how much room is left there.
class DownloadFolder {
 public:
  // The desktop's download folder (XDG_DOWNLOAD_DIR of user-dirs.dirs, which Qt reads as
  // xdg-user-dir does, else ~/Downloads) when it is there, else the home folder.
  static std::string Path();
  // The bytes an unprivileged user may still write there (statvfs); nothing when unknown.
  // It may wait on a slow file system: never on the UI thread.
  static std::optional<std::uint64_t> FreeBytes(const std::string& folder);
};
