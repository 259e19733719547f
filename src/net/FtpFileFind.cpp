#include "net/FtpFileFind.h"

#include <curl/curl.h>

#include "net/FtpConnection.h"

namespace {

// Takes the listing line by line and stops the transfer at the first entry, so a
// huge directory is never read whole; a listing that brings no entry within its
// first FtpFileFind::kMaxListingBytes is not read any further. A line counts only
// with its line end (every listing line has one): bytes cut off by a closed data
// connection, or a reply that is no listing, never make an entry.
//
// Where the connection outlives the query (a list's), the rest of a listing within that
// bound is read as well: curl keeps a connection whose listing ended, logged in, for the
// next file of the server, and closes one whose listing was cut.
struct ListingReader {
  CURL* curl = nullptr;
  bool readToEnd = false;
  long replyAtEntry = 0;  // what the server had said when the entry came (its 150)
  static constexpr std::size_t kMaxLine = 8192;
  std::string pending;
  bool overlong = false;  // the current line outgrew kMaxLine: skip to its end
  std::size_t taken = 0;
  bool capped = false;
  std::optional<FtpListEntry> entry;

  // Returns false once the entry is found, or once the listing has run too long.
  bool Take(std::string_view data) {
    for (char c : data) {
      if (++taken > FtpFileFind::kMaxListingBytes) {
        capped = true;
        return false;
      }
      if (entry) continue;
      if (c == '\n') {
        if (!overlong) entry = FtpListParser::ParseLine(pending);
        pending.clear();
        overlong = false;
        if (entry) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &replyAtEntry);
        if (entry && !readToEnd) return false;
      } else if (pending.size() < kMaxLine) {
        pending.push_back(c);
      } else {
        overlong = true;
      }
    }
    return true;
  }
};

std::size_t OnListing(char* data, std::size_t size, std::size_t count, void* reader) {
  const std::size_t bytes = size * count;
  return static_cast<ListingReader*>(reader)->Take({data, bytes}) ? bytes : 0;
}

}  // namespace

FtpFileFind::Found FtpFileFind::FindFile(const std::string& path) {
  ListingReader reader;
  const std::string command = "LIST " + path;
  CURL* curl = m_connection.PrepareCommand();
  reader.curl = curl;
  reader.readToEnd = m_connection.OutlivesTheQuery();
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnListing);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
  const CURLcode result = m_connection.Perform();
  Found found;
  found.entry = reader.entry;
  // The reply as it stood at the entry, whether or not the listing was read on.
  if (found.entry)
    found.replyCode = reader.replyAtEntry;
  else
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &found.replyCode);
  const bool answered = found.entry || reader.capped || result == CURLE_OK;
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
