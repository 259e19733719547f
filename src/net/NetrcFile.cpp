/*
 * Locates the user's .netrc and tests it by reading at most kLargest bytes through SmallFile. Any
 * read that falls short of success yields SmallFile's reason.
 */
#include "net/NetrcFile.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/SmallFile.h"

std::string NetrcFile::UserDefault() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the home in the password database. With neither, the path
  // becomes "/.netrc".
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  return std::string(home ? home : "") + "/.netrc";
}

std::optional<std::string> NetrcFile::Unfit(const std::string& path, bool* absent) {
  std::string bytes;
  const SmallFileRead read = SmallFile::Read(path, kLargest, bytes);
  if (absent) *absent = read.status == SmallFileStatus::CannotOpen && read.error == ENOENT;
  if (read.status == SmallFileStatus::Read) return std::nullopt;
  return SmallFile::Reason(read, kLargest);
}
