#include "net/FtpFolderEntries.h"

#include <unordered_set>

#include "net/FtpConnection.h"

namespace {

// Names a path cannot carry are left out, as are the folder itself and its parent.
bool Keeps(const FtpListEntry& entry) {
  if (entry.name == "." || entry.name == "..") return false;
  return entry.name.find_first_of(std::string_view("/\r\n\0", 4)) == std::string::npos;
}

}  // namespace

FtpFolderEntries::Listing FtpFolderEntries::Read(const std::string& folderPath) {
  Listing listing = ListOnce(folderPath);
  // An empty listing may be one whose data connection was never served (seen under load in
  // active mode, the server saying 226 all the same): it is asked once more before it is
  // believed.
  if (listing.read && listing.entries.empty()) listing = ListOnce(folderPath);
  // A server may answer a folder that does not exist with an empty listing (vsftpd does);
  // only then is it asked whether there is such a folder at all.
  if (listing.read && listing.entries.empty() && !m_connection.EntersFolder(folderPath)) {
    listing.read = false;
    listing.missing = true;
    listing.replyCode = m_connection.ReplySoFar();
  }
  return listing;
}

FtpFolderEntries::Listing FtpFolderEntries::ListOnce(const std::string& folderPath) {
  std::vector<FtpListEntry> entries;
  // A server may list a name twice; the folder holds it once.
  std::unordered_set<std::string> names;
  const auto listed = m_connection.List(folderPath, kMaxListingBytes, [&](std::string_view line) {
    auto entry = FtpListParser::ParseLine(line);
    if (entry && Keeps(*entry) && names.insert(entry->name).second) entries.push_back(std::move(*entry));
    return true;
  });
  Listing listing;
  listing.replyCode = listed.replyCode;
  listing.read = listed.result == CURLE_OK && !listed.capped;
  listing.tooLarge = listed.capped;
  // A data connection the server never opened is a listing that did not come in time.
  listing.timedOut = listed.result == CURLE_OPERATION_TIMEDOUT || listed.result == CURLE_FTP_ACCEPT_TIMEOUT;
  if (listing.read) listing.entries = std::move(entries);
  return listing;
}
