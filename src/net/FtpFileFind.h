#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/FtpListParser.h"

class FtpConnection;

// Looks a path up in the server's listing (LIST <path>) on a logged-in connection.
class FtpFileFind {
 public:
  // Why FindFile found no entry: the server's reply code when it refused
  // the listing, ENOENT when the listing held no entry, otherwise curl's error number.
  static constexpr long kNoEntry = 2;  // ENOENT
  // A listing is read no further than this when no entry has come (the same
  // ENOENT then); a first entry is one line, and a line is at most 8 KiB.
  static constexpr std::size_t kMaxListingBytes = 64 * 1024;

  struct Found {
    std::optional<FtpListEntry> entry;  // the listing's first entry; there is only ever that one
    long error = 0;                     // without an entry: why (above)
    long replyCode = 0;                 // the server's last reply to the listing (0 when it gave none)
  };

  explicit FtpFileFind(FtpConnection& connection) : m_connection(connection) {}

  Found FindFile(const std::string& path);

 private:
  FtpConnection& m_connection;
};
