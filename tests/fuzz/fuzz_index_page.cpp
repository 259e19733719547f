// Folder pages come from whatever server the user names; a page must never yield an
// entry that lies outside the folder, is the folder itself, or is no address curl reads.
#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/IndexPageParser.h"

namespace {

constexpr const char* kFolder = "http://127.0.0.1:8080/pub/";

[[noreturn]] void Fail(const char* what, const std::string& address) {
  std::fprintf(stderr, "invariant broken: %s: %s\n", what, address.c_str());
  std::abort();
}

void CheckEntry(const IndexEntry& entry) {
  const std::string_view folder(kFolder);
  if (!entry.address.starts_with(folder)) Fail("outside the folder", entry.address);
  std::string_view rest = std::string_view(entry.address).substr(folder.size());
  if (rest.empty()) Fail("the folder itself", entry.address);
  if (entry.isFolder != rest.ends_with('/')) Fail("folder flag differs from the link", entry.address);
  if (entry.isFolder) rest.remove_suffix(1);
  if (rest.empty() || rest.find('/') != std::string_view::npos) Fail("not one level down", entry.address);
  if (rest.find_first_of("?#") != std::string_view::npos) Fail("query or fragment", entry.address);
  if (entry.isFolder && entry.size) Fail("a folder with a size", entry.address);
  CURLU* url = curl_url();
  const bool reads = url && curl_url_set(url, CURLUPART_URL, entry.address.c_str(), 0) == CURLUE_OK;
  curl_url_cleanup(url);
  if (!reads) Fail("not an address curl reads", entry.address);
}

}  // namespace

// The first byte says how large the pieces are that the rest comes in, as a server's
// answer comes in pieces of any size.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0];
  const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  IndexPageParser parser(kFolder);
  for (std::size_t at = 0; at < page.size(); at += piece) parser.Feed(page.substr(at, piece));
  for (const IndexEntry& entry : parser.Finish().entries) CheckEntry(entry);
  return 0;
}
