#include "query/CopiedLinks.h"

#include <curl/curl.h>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "core/AsciiLower.h"
#include "core/TrimBlanks.h"
#include "query/CaptureFromClipboard.h"

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

std::optional<std::string> Part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// The distinct candidates of a copy, in the order they first appear, until there are
// kMostWeighed of them: each will cost a parse by curl, so a copy of endless distinct words
// is cut off here, while a link repeated endlessly costs one lookup a time.
class Candidates {
 public:
  // False when there is no room left: reading stops.
  bool Add(std::string_view candidate) {
    if (m_known.size() >= CopiedLinks::kMostWeighed) return false;
    const auto [known, added] = m_known.emplace(candidate);
    if (added) m_order.push_back(&*known);
    return true;
  }
  const std::vector<const std::string*>& InOrder() const { return m_order; }

 private:
  std::unordered_set<std::string> m_known;
  std::vector<const std::string*> m_order;  // into m_known, whose elements never move
};

// A host written in capitals is the same host; curl keeps the letters as they came.
bool LowerHost(CURLU* url) {
  const auto host = Part(url, CURLUPART_HOST);
  if (!host) return false;
  const std::string lowered = AsciiLower(*host);
  return lowered == *host || curl_url_set(url, CURLUPART_HOST, lowered.c_str(), 0) == CURLUE_OK;
}

// The address a candidate stands for, as curl writes it, when a query would ask it. Bytes
// beyond ASCII in the path and query are escaped (curl leaves a host, a login and a
// fragment as they came, so an address that is still no valid UTF-8 is refused: the window
// could not show it, nor hand it on unchanged).
std::optional<std::string> AskedAddress(CURLU* base, const std::string& candidate, bool askHttps) {
  Url url(base ? curl_url_dup(base) : curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, candidate.c_str(), CURLU_URLENCODE) != CURLUE_OK ||
      !LowerHost(url.get()))
    return std::nullopt;
  auto address = Part(url.get(), CURLUPART_URL);
  if (!address || address->size() > kMaxAddressBytes ||
      !xmlCheckUTF8(reinterpret_cast<const xmlChar*>(address->c_str())))
    return std::nullopt;
  if (!IsAskedAddress(*address, askHttps)) return std::nullopt;
  return address;
}

// Each candidate read (against the base, when there is one), and each address listed once.
CopiedLinkList Weigh(const Candidates& candidates, CURLU* base, bool askHttps, bool readInPart) {
  CopiedLinkList list;
  list.readInPart = readInPart;
  std::unordered_set<std::string> listed;
  for (const std::string* candidate : candidates.InOrder()) {
    auto address = AskedAddress(base, *candidate, askHttps);
    if (!address || !listed.insert(*address).second) continue;
    if (list.addresses.size() < CopiedLinks::kMostLinks)
      list.addresses.push_back(std::move(*address));
    else
      ++list.leftOut;
  }
  return list;
}

// --- plain text ---

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

// Characters beyond ASCII that end a link as a blank does: C1 controls, Unicode's blanks,
// the byte order mark, and the ideographic comma and full stop that end a link in text
// written without spaces.
constexpr std::array<std::string_view, 10> kWideBreaks = {
    "\u00a0", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\u3001", "\u3002", "\ufeff", "\uff0c"};

// The length of the character at `at` when it ends a link, else 0.
std::size_t BreakLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte <= 0x20 || byte == 0x7f) return 1;
  if (byte < 0x80) return std::string_view("<>\"`{}|\\^").find(static_cast<char>(byte)) != std::string_view::npos;
  const std::string_view rest = text.substr(at);
  if (byte == 0xc2 && rest.size() >= 2 && static_cast<unsigned char>(rest[1]) <= 0x9f) return 2;  // C1
  if (rest.starts_with("\xe2\x80") && rest.size() >= 3 && static_cast<unsigned char>(rest[2]) <= 0x8b)
    return 3;  // U+2000 to U+200B: the typographic spaces
  for (const std::string_view wide : kWideBreaks)
    if (rest.starts_with(wide)) return wide.size();
  return 0;
}

std::size_t LinkEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && BreakLength(text, from) == 0) ++from;
  return from;
}

// Punctuation that closes the sentence or the quote around a link rather than the link.
constexpr std::array<std::string_view, 14> kTrailing = {
    ".", ",", ";", ":", "!", "?", "'", "\u201d", "\u2019", "\u00bb", "\u203a", "\u2026", "\uff09", "\uff1a"};

// The brackets a link holds, counted once: a closing one at its end stays when the link
// opened one (Wikipedia's "Foo_(bar)", an IPv6 host "[::1]").
class Brackets {
 public:
  explicit Brackets(std::string_view link)
      : m_round(std::count(link.begin(), link.end(), ')') - std::count(link.begin(), link.end(), '(')),
        m_square(std::count(link.begin(), link.end(), ']') - std::count(link.begin(), link.end(), '[')) {}
  // Whether the link's last character closes nothing it opened; if so, it is counted out.
  bool TakeUnopenedClose(std::string_view link) {
    std::ptrdiff_t* unopened = link.ends_with(')') ? &m_round : link.ends_with(']') ? &m_square : nullptr;
    if (!unopened || *unopened <= 0) return false;
    --*unopened;
    return true;
  }

 private:
  std::ptrdiff_t m_round;   // closing round brackets beyond the opening ones
  std::ptrdiff_t m_square;  // the same for square ones
};

std::size_t TrailingMarkLength(std::string_view link) {
  for (const std::string_view mark : kTrailing)
    if (link.ends_with(mark)) return mark.size();
  return 0;
}

std::string_view WithoutTrailingPunctuation(std::string_view link) {
  Brackets brackets(link);
  while (!link.empty()) {
    const std::size_t trailing = brackets.TakeUnopenedClose(link) ? 1 : TrailingMarkLength(link);
    if (trailing == 0) break;
    link.remove_suffix(trailing);
  }
  return link;
}

// How a link may begin, and what it needs before it: a scheme no letter or digit runs into,
// and "www." as a word of its own (not a label inside a host, nor the path of an address of
// another scheme).
struct LinkStart {
  std::string_view prefix;
  bool isWww;
  bool asked;
};

std::optional<LinkStart> LinkStartAt(std::string_view text, std::size_t at, bool askHttps) {
  const char before = at > 0 ? text[at - 1] : ' ';
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("www.")) {
    const bool inWord = IsAsciiLetterOrDigit(before) ||
                        std::string_view("-._~:/?#@$&*+=%").find(before) != std::string_view::npos;
    if (inWord) return std::nullopt;
    return LinkStart{"www.", true, true};
  }
  if (IsAsciiLetterOrDigit(before)) return std::nullopt;
  for (const LinkStart start : {LinkStart{"http://", false, true}, LinkStart{"ftp://", false, true},
                                LinkStart{"https://", false, askHttps}})
    if (StartsWithNoCase(rest, start.prefix)) return start;
  return std::nullopt;
}

bool MayStartLink(char c) { return c == 'h' || c == 'H' || c == 'f' || c == 'F' || c == 'w'; }

// --- HTML ---

bool Named(const xmlChar* name, const char* wanted) {
  return name && xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

const char* Attribute(const xmlChar** attributes, const char* wanted) {
  for (const xmlChar** attribute = attributes; attribute && attribute[0]; attribute += 2)
    if (Named(attribute[0], wanted)) return attribute[1] ? reinterpret_cast<const char*>(attribute[1]) : "";
  return nullptr;
}

// The anchors' hrefs and the first <base href>, through libxml2's SAX events: no document
// tree is built, and reading stops at CopiedLinks' bounds on what libxml2 does.
class AnchorReading {
 public:
  explicit AnchorReading(Candidates& hrefs) : m_hrefs(hrefs) {}
  ~AnchorReading() {
    if (m_context) htmlFreeParserCtxt(m_context);
  }
  AnchorReading(const AnchorReading&) = delete;
  AnchorReading& operator=(const AnchorReading&) = delete;

  // False when reading stopped at a bound.
  bool Read(std::string_view html) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    htmlSAXHandler events{};
    events.startElement = &OnStart;
    events.endElement = &OnEnd;
    events.serror = &OnError;
    events.initialized = XML_SAX2_MAGIC;  // so that libxml2 reports errors to serror
    m_context = htmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr, EncodingOf(html));
    if (!m_context) return true;
    htmlCtxtUseOptions(m_context, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    // One piece, and the end with it: libxml2 then reads without looking ahead for the end
    // of each construct, which it would do again and again on a piece that lacks it.
    htmlParseChunk(m_context, html.data(), static_cast<int>(html.size()), 1);
    return !m_stopped;
  }

  const std::optional<std::string>& BaseHref() const { return m_base; }

 private:
  // A byte order mark (or the first bytes' shape) names the encoding; else the copy is UTF-8
  // unless its own <meta> says otherwise, which libxml2 still heeds.
  static xmlCharEncoding EncodingOf(std::string_view html) {
    if (html.size() < 4) return XML_CHAR_ENCODING_UTF8;
    const xmlCharEncoding detected = xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(html.data()), 4);
    return detected == XML_CHAR_ENCODING_NONE ? XML_CHAR_ENCODING_UTF8 : detected;
  }

  static AnchorReading& Of(void* reading) { return *static_cast<AnchorReading*>(reading); }
  static void OnStart(void* reading, const xmlChar* name, const xmlChar** attributes) {
    Of(reading).Start(name, attributes);
  }
  static void OnEnd(void* reading, const xmlChar*) { Of(reading).End(); }
  static void OnError(void* reading, xmlErrorPtr) { Of(reading).Error(); }

  void Start(const xmlChar* name, const xmlChar** attributes) {
    if (m_stopped) return;
    if (++m_elements > CopiedLinks::kMostElements || ++m_depth > CopiedLinks::kMostDepth) return Stop();
    if (Named(name, "a")) {
      const char* href = Attribute(attributes, "href");
      // An empty href names the copy itself, which is no address here.
      const std::string_view link = href ? TrimBlanks(href) : std::string_view();
      if (!link.empty() && !m_hrefs.Add(link)) Stop();
    } else if (Named(name, "base") && !m_base) {
      // The first base that has an href is the one (a base without one sets only a target).
      if (const char* href = Attribute(attributes, "href")) m_base = std::string(TrimBlanks(href));
    }
  }
  void End() {
    if (m_depth > 0) --m_depth;
  }
  void Error() {
    if (!m_stopped && ++m_errors > CopiedLinks::kMostParserErrors) Stop();
  }
  void Stop() {
    m_stopped = true;
    xmlStopParser(m_context);
  }

  Candidates& m_hrefs;
  htmlParserCtxtPtr m_context = nullptr;
  std::optional<std::string> m_base;
  std::size_t m_elements = 0;
  std::size_t m_depth = 0;  // elements open, as libxml2 opens and closes them
  std::size_t m_errors = 0;
  bool m_stopped = false;
};

// The copy's base, when it is an absolute address curl reads.
Url BaseUrl(const std::optional<std::string>& href) {
  if (!href) return nullptr;
  Url base(curl_url());
  if (!base || curl_url_set(base.get(), CURLUPART_URL, href->c_str(), CURLU_URLENCODE) != CURLUE_OK) return nullptr;
  return base;
}

}  // namespace

CopiedLinkList CopiedLinks::FromText(std::string_view text, bool askHttps) {
  const bool cut = text.size() > kMostBytesRead;
  if (cut) text = text.substr(0, kMostBytesRead);
  Candidates candidates;
  bool full = false;
  for (std::size_t at = 0; at < text.size() && !full;) {
    const auto start = MayStartLink(text[at]) ? LinkStartAt(text, at, askHttps) : std::nullopt;
    if (!start) {
      ++at;
      continue;
    }
    const std::size_t end = LinkEnd(text, at);
    const std::string_view link = WithoutTrailingPunctuation(text.substr(at, end - at));
    // A link that runs into the cut may be missing its end.
    const bool whole = !(cut && end == text.size());
    if (start->asked && whole && link.size() > start->prefix.size() && link.size() <= kMaxAddressBytes)
      full = !candidates.Add(start->isWww ? "http://" + std::string(link) : std::string(link));
    at = end;
  }
  return Weigh(candidates, nullptr, askHttps, cut || full);
}

CopiedLinkList CopiedLinks::FromHtml(std::string_view html, bool askHttps) {
  const bool cut = html.size() > kMostBytesRead;
  if (cut) {
    // What lies from the last "<" on may be a tag cut in two, whose href libxml2 would give
    // as far as it goes.
    html = html.substr(0, kMostBytesRead);
    html = html.substr(0, std::min(html.size(), html.rfind('<')));
  }
  Candidates hrefs;
  AnchorReading reading(hrefs);
  const bool whole = reading.Read(html);
  const Url base = BaseUrl(reading.BaseHref());
  return Weigh(hrefs, base.get(), askHttps, cut || !whole);
}
