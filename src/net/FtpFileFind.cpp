#include "net/FtpFileFind.h"

#include "net/FtpConnection.h"

FtpFileFind::Found FtpFileFind::FindFile(const std::string& path) {
  // The listing stops at its first entry, so a huge directory is never read whole; one that
  // brings no entry within kMaxListingBytes is read no further.
  //
  // Where the connection outlives the query (a list's), the rest of a listing within that
  // bound is read as well: curl keeps a connection whose listing ended, logged in, for the
  // next file of the server, and closes one whose listing was cut.
  const bool readToEnd = m_connection.OutlivesTheQuery();
  Found found;
  long replyAtEntry = 0;  // what the server had said when the entry came (its 150)
  const auto listed = m_connection.List(path, kMaxListingBytes, [&](std::string_view line) {
    if (found.entry) return true;
    found.entry = FtpListParser::ParseLine(line);
    if (found.entry) replyAtEntry = m_connection.ReplySoFar();
    return !found.entry || readToEnd;
  });
  // The reply as it stood at the entry, whether or not the listing was read on.
  found.replyCode = found.entry ? replyAtEntry : listed.replyCode;
  const CURLcode result = listed.result;
  const bool answered = found.entry || listed.capped || result == CURLE_OK;
  found.folder = answered && ListsAFolder(path, found.entry);
  if (found.entry && found.entry->size) return found;
  if (found.entry)
    found.error = kNoSizeFact;
  else if (answered)
    found.error = kNoEntry;
  else if (found.replyCode >= 400)
    found.error = found.replyCode;
  else
    found.error = result;
  return found;
}

bool FtpFileFind::ListsAFolder(std::string_view path, const std::optional<FtpListEntry>& first) {
  if (path.empty() || path.back() == '/') return true;
  if (!first) return false;
  if (first->isDirectory) return true;
  const std::string_view name = first->name;
  const std::string_view lastSegment = path.substr(path.rfind('/') + 1);
  const auto withoutRoot = [](std::string_view text) {
    while (text.starts_with('/')) text.remove_prefix(1);
    return text;
  };
  return name != lastSegment && withoutRoot(name) != withoutRoot(path);
}
