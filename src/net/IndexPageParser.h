#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One thing a web server's folder page lists.
struct IndexEntry {
  std::string address;  // absolute, as curl writes it
  bool isFolder = false;  // its link ends in "/"
  std::optional<std::uint64_t> size;  // only where the page gives the exact byte count
};

// Reads a web server's folder page (an HTML index: nginx's autoindex, Apache's and
// lighttpd's folder listings, Python's http.server) as it comes, piece by piece, with
// libxml2's HTML push parser and no document tree: what it holds is the entries and a
// few short texts, never the page, so a page of a hundred thousand files costs its
// entries alone.
//
// Entries are the page's links to what lies directly below the folder: resolved against
// `folderAddress` (the address the page came from, after redirects) by curl's URL API,
// on the same scheme, host and port, one path segment deeper. Everything else is no
// entry: the parent ("../"), the folder itself, sort links ("?C=N;O=D"), fragments,
// other hosts, paths outside the folder, anything deeper. A link that appears twice is
// one entry.
//
// A size is taken only where the page gives it as a plain number of bytes: in the
// table cell that follows the link's (the first one that reads as a size, before the
// row's next link), or as the last word of the line after the link in a preformatted
// listing. A rounded size ("2.9M", "1.2K"), a "-" or none at all leaves the size unknown.
class IndexPageParser {
 public:
  struct Page {
    // Its title or first heading is a folder index's, as the servers above write it ("Index
    // of /pub/", "Directory listing for /pub/"); any other page is no folder to walk.
    bool isIndex = false;
    std::vector<IndexEntry> entries;
  };

  // `charset` is the one the answer's Content-Type named (empty: as the page says).
  IndexPageParser(const std::string& folderAddress, const std::string& charset = {});
  ~IndexPageParser();
  IndexPageParser(const IndexPageParser&) = delete;
  IndexPageParser& operator=(const IndexPageParser&) = delete;

  // The next piece of the page, as it came.
  void Feed(std::string_view piece);
  // The page has ended: what it held.
  Page Finish();

  // A page read whole.
  static Page Read(std::string_view page, const std::string& folderAddress, const std::string& charset = {});
  // Whether a page's title or heading is a folder index's.
  static bool IsIndexTitle(std::string_view title);
  // Whether a text reads as a size as folder pages write them: "12345", "2.9M", "12 KiB",
  // "-"; and the exact number when it is plain digits.
  static bool LooksLikeSize(std::string_view text);

 private:
  class Reading;
  std::unique_ptr<Reading> m_reading;
};
