#include "net/FtpFolderEntries.h"

#include <curl/curl.h>

#include "net/FtpConnection.h"

namespace {

// A line counts only with its line end; a line is kept to 8 KiB and skipped beyond.
struct ListingReader {
  static constexpr std::size_t kMaxLine = 8192;
  std::vector<FtpListEntry> entries;
  std::string pending;
  bool overlong = false;
  std::size_t taken = 0;
  bool capped = false;

  bool Take(std::string_view data) {
    taken += data.size();
    if (taken > FtpFolderEntries::kMaxListingBytes) {
      capped = true;
      return false;
    }
    for (char c : data) {
      if (c != '\n') {
        if (pending.size() < kMaxLine)
          pending.push_back(c);
        else
          overlong = true;
        continue;
      }
      if (!overlong) Keep(FtpListParser::ParseLine(pending));
      pending.clear();
      overlong = false;
    }
    return true;
  }

  void Keep(std::optional<FtpListEntry> entry) {
    if (!entry || entry->name == "." || entry->name == "..") return;
    if (entry->name.find_first_of(std::string_view("/\r\n\0", 4)) != std::string::npos) return;
    entries.push_back(std::move(*entry));
  }
};

std::size_t OnListing(char* data, std::size_t size, std::size_t count, void* reader) {
  const std::size_t bytes = size * count;
  return static_cast<ListingReader*>(reader)->Take({data, bytes}) ? bytes : 0;
}

}  // namespace

FtpFolderEntries::Listing FtpFolderEntries::Read(const std::string& folderPath) {
  ListingReader reader;
  const std::string command = "LIST " + folderPath;
  CURL* curl = m_connection.PrepareCommand();
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnListing);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
  const CURLcode result = m_connection.Perform();
  Listing listing;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &listing.replyCode);
  listing.read = result == CURLE_OK && !reader.capped;
  if (listing.read) listing.entries = std::move(reader.entries);
  return listing;
}
