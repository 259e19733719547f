#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/FtpListParser.h"

class FtpConnection;

// Looks a path up in the server's listing (LIST <path>) on a logged-in connection.
class FtpFileFind {
 public:
  // Why FindFile found no size: the server's reply code when it refused the listing,
  // ENOENT when the listing held no entry, ENODATA when its entry told no size,
  // otherwise curl's error number.
  static constexpr long kNoEntry = 2;    // ENOENT
  static constexpr long kNoSizeFact = 61;  // ENODATA
  // A listing is read no further than this when no entry has come (the same
  // ENOENT then); a first entry is one line, and a line is at most 8 KiB.
  static constexpr std::size_t kMaxListingBytes = 64 * 1024;

  struct Found {
    std::optional<FtpListEntry> entry;  // the listing's first entry; there is only ever that one
    bool folder = false;                // the path names a folder (ListsAFolder), which has no size
    long error = 0;                     // without a size: why (above)
    long replyCode = 0;                 // the server's last reply to the listing (0 when it gave none)
  };

  explicit FtpFileFind(FtpConnection& connection) : m_connection(connection) {}

  Found FindFile(const std::string& path);

  // Whether the answered listing of `path`, whose first entry is `first` (none when it
  // held none), shows a folder rather than the file itself: the path ends in "/", the
  // entry is a folder, or the entry is named otherwise than the path ("name" or
  // "dir/name" for "/dir/name"), so it is something inside.
  static bool ListsAFolder(std::string_view path, const std::optional<FtpListEntry>& first);

 private:
  FtpConnection& m_connection;
};
