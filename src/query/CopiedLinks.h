#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The links found in one copy, each once.
struct CopiedLinkList {
  std::vector<std::string> addresses;  // as curl writes them, in the order they first appear
  // Distinct links past CopiedLinks::kMostLinks, counted only as far as reading went.
  std::size_t leftOut = 0;
  // Reading stopped before the copy's end (it was longer than kMostBytesRead, or a bound below
  // was reached): links further on are neither listed nor counted, so leftOut is a lower bound.
  bool readInPart = false;
};

// Every link a copied text holds, for a window that lets the user pick which to ask: what the
// address-capture rule takes from a copy of one address, here for a copy holding many. Every
// address listed is one a size query asks: http and ftp, https only when the user asks https
// too; curl reads it (bytes beyond ASCII in its path and query escaped), and it is valid UTF-8.
// Two links are the same when curl writes them the same, with the host's ASCII letters lowered.
//
// The work is linear in the copy and bounded: at most kMostBytesRead are read, and at most
// kMostWeighed distinct candidates are given to curl (the costly step, a few microseconds
// each); after those, reading stops, so leftOut counts at most kMostWeighed - kMostLinks.
class CopiedLinks {
 public:
  static constexpr std::size_t kMostBytesRead = 8 * 1024 * 1024;
  static constexpr std::size_t kMostLinks = 10'000;
  static constexpr std::size_t kMostWeighed = 5 * kMostLinks;
  // libxml2's own work per byte grows with these on a hostile page (each error it reports is
  // formatted, each stray end tag searches the open elements); past one, reading stops.
  static constexpr std::size_t kMostElements = 500'000;
  static constexpr std::size_t kMostDepth = 512;
  static constexpr std::size_t kMostParserErrors = 100'000;

  // A plain text: every word that begins with "http://", "ftp://" or, when asked, "https://"
  // (in any case), and every word that begins with "www." (which gets "http://", as the
  // capture rule gives it). A link ends at a blank (Unicode's too), a control character or a
  // character no address holds (< > " ` { } | \ ^); punctuation after it is no part of it
  // (. , ; : ! ? quotes, and a ")" or "]" that closes nothing opened inside the link).
  static CopiedLinkList FromText(std::string_view text, bool askHttps);

  // An HTML copy, as a browser offers it (a fragment, or a whole page), read by libxml2's HTML
  // parser: the href of every anchor, resolved against the copy's first <base href> when that
  // is an absolute address. A relative href without one is left out. The bytes are taken as
  // offered: their encoding is what a byte order mark or the copy's own <meta> says, else UTF-8.
  static CopiedLinkList FromHtml(std::string_view html, bool askHttps);
};
