#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "net/FtpListParser.h"

class FtpConnection;

// What an FTP folder holds: its whole listing (LIST <path>) on a logged-in connection,
// read to its end, line by line, through FtpListParser.
class FtpFolderEntries {
 public:
  // A listing longer than this is not read on (about 100 000 Unix lines).
  static constexpr std::size_t kMaxListingBytes = 8 * 1024 * 1024;

  struct Listing {
    bool read = false;  // the server answered the listing, complete and within the bound
    bool tooLarge = false;  // it was not read on past kMaxListingBytes
    bool timedOut = false;  // it did not come whole within the query's time
    bool missing = false;   // the server listed nothing, and cannot enter such a folder
    long replyCode = 0;
    // Every entry but "." and "..", and names a path cannot carry ("/", line ends); a name
    // listed twice is kept once.
    std::vector<FtpListEntry> entries;
  };

  explicit FtpFolderEntries(FtpConnection& connection) : m_connection(connection) {}

  // `folderPath` is the folder's path, decoded, ending in "/".
  Listing Read(const std::string& folderPath);

 private:
  Listing ListOnce(const std::string& folderPath);

  FtpConnection& m_connection;
};
