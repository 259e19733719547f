#include "net/IndexPageParser.h"

#include <curl/curl.h>
#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <memory>
#include <mutex>

#include "core/AsciiLower.h"
#include "core/ReadDigits.h"
#include "core/TrimBlanks.h"

namespace {

struct UrlFree {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// Where links are read against: the folder's address, its server, and its path with a
// final "/", so a link one segment longer is what the folder holds.
class FolderBase {
 public:
  explicit FolderBase(const std::string& folderAddress) : m_url(curl_url()) {
    if (!m_url || curl_url_set(m_url.get(), CURLUPART_URL, folderAddress.c_str(), 0) != CURLUE_OK) return;
    auto path = Part(m_url.get(), CURLUPART_PATH);
    if (!path) return;
    if (path->empty() || path->back() != '/') {
      *path += '/';
      if (curl_url_set(m_url.get(), CURLUPART_PATH, path->c_str(), 0) != CURLUE_OK) return;
    }
    m_path = *path;
    m_server = Server(m_url.get());
    m_valid = m_server.has_value();
  }

  bool Valid() const { return m_valid; }

  // The link's absolute address when it names something directly below the folder.
  std::optional<IndexEntry> Resolve(std::string_view href) const {
    href = TrimBlanks(href);
    if (href.empty() || href.find('\0') != std::string_view::npos) return std::nullopt;
    Url link(curl_url_dup(m_url.get()));
    if (!link) return std::nullopt;
    // Relative links read against the folder, as a browser reads them; blanks and
    // bytes beyond ASCII that a page left unescaped are escaped.
    if (curl_url_set(link.get(), CURLUPART_URL, std::string(href).c_str(), CURLU_URLENCODE) != CURLUE_OK)
      return std::nullopt;
    if (Server(link.get()) != m_server) return std::nullopt;
    if (Part(link.get(), CURLUPART_QUERY) || Part(link.get(), CURLUPART_FRAGMENT)) return std::nullopt;
    const auto path = Part(link.get(), CURLUPART_PATH);
    if (!path || path->size() <= m_path.size() || !path->starts_with(m_path)) return std::nullopt;
    std::string_view segment = std::string_view(*path).substr(m_path.size());
    const bool isFolder = segment.back() == '/';
    if (isFolder) segment.remove_suffix(1);
    if (!IsOneSegment(segment)) return std::nullopt;
    const auto address = Part(link.get(), CURLUPART_URL);
    if (!address) return std::nullopt;
    return IndexEntry{*address, isFolder, std::nullopt};
  }

 private:
  // Scheme, host and port, as curl reads them (the default port written out).
  static std::optional<std::string> Server(CURLU* url) {
    const auto scheme = Part(url, CURLUPART_SCHEME);
    const auto host = Part(url, CURLUPART_HOST);
    const auto port = Part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return std::nullopt;
    return AsciiLower(*scheme) + "://" + AsciiLower(*host) + ":" + *port;
  }

  // A name, not a way up or across: no "/" (escaped or not), not "." or "..".
  static bool IsOneSegment(std::string_view segment) {
    if (segment.empty() || segment.find('/') != std::string_view::npos) return false;
    int length = 0;
    char* decoded = curl_easy_unescape(nullptr, segment.data(), static_cast<int>(segment.size()), &length);
    if (!decoded) return false;
    const std::string_view name(decoded, static_cast<std::size_t>(length));
    const bool one = name != "." && name != ".." && name.find('/') == std::string_view::npos &&
                     name.find('\0') == std::string_view::npos;
    curl_free(decoded);
    return one;
  }

  Url m_url;
  std::string m_path;
  std::optional<std::string> m_server;
  bool m_valid = false;
};

std::optional<std::uint64_t> ExactSize(std::string_view text) {
  text = TrimBlanks(text);
  return IndexPageParser::LooksLikeSize(text) ? ReadDigits(text) : std::nullopt;
}

bool Named(const xmlChar* name, const char* wanted) {
  return name && xmlStrcasecmp(name, reinterpret_cast<const xmlChar*>(wanted)) == 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A short text gathered from pieces: blanks before it are dropped, and past `kMost`
// bytes it is no longer kept (a size, a title's beginning or a word is never longer).
class ShortText {
 public:
  static constexpr std::size_t kMost = 256;
  void Add(std::string_view piece) {
    for (char c : piece) {
      if (m_text.empty() && IsBlank(c)) continue;
      if (m_text.size() < kMost) m_text.push_back(c);
    }
  }
  std::string_view Text() const { return m_text; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
};

}  // namespace

// The page's elements as they open and close (libxml2's SAX events, with its HTML rules for
// what an element closes), and the little each needs kept: how deep the reading is, the
// table cells and rows around it, the first title and heading, and the search for the size
// of the latest file's link.
class IndexPageParser::Reading {
 public:
  Reading(const std::string& folderAddress, const std::string& charset) : m_base(folderAddress) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    if (!m_base.Valid()) return;
    htmlSAXHandler events{};
    events.startElement = &OnStart;
    events.endElement = &OnEnd;
    events.characters = &OnText;
    events.comment = &OnComment;
    m_context = htmlCreatePushParserCtxt(&events, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_NONE);
    if (!m_context) return;
    htmlCtxtUseOptions(m_context, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    UseCharset(charset);
  }
  ~Reading() {
    if (m_context) htmlFreeParserCtxt(m_context);
  }

  void Feed(std::string_view piece) {
    while (m_context && !piece.empty()) {
      const int size = static_cast<int>(std::min<std::size_t>(piece.size(), INT_MAX));
      htmlParseChunk(m_context, piece.data(), size, 0);
      piece.remove_prefix(static_cast<std::size_t>(size));
    }
  }

  Page Finish() {
    if (!m_context) return {};
    htmlParseChunk(m_context, nullptr, 0, 1);
    EndSearch();
    return std::move(m_page);
  }

 private:
  // The charset the answer named wins over what the page says of itself, as a browser has it.
  void UseCharset(const std::string& charset) {
    if (charset.empty()) return;
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(charset.c_str());
    if (!handler) return;
    xmlSwitchToEncoding(m_context, handler);
    if (m_context->input) {
      if (m_context->input->encoding) xmlFree(const_cast<xmlChar*>(m_context->input->encoding));
      m_context->input->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(charset.c_str()));
    }
  }

  static Reading& Of(void* reading) { return *static_cast<Reading*>(reading); }
  static void OnStart(void* reading, const xmlChar* name, const xmlChar** attributes) {
    Of(reading).Start(name, attributes);
  }
  static void OnEnd(void* reading, const xmlChar* name) { Of(reading).End(name); }
  static void OnText(void* reading, const xmlChar* text, int length) {
    Of(reading).Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  }
  // A comment after a link ends its line as an element does.
  static void OnComment(void* reading, const xmlChar*) { Of(reading).Sibling(); }

  // Where a file's size is looked for, after its link: the row's later cells, or the line.
  enum class Search { None, InLink, AfterLinkInCell, Cells, InCandidateCell, Line };

  // Table elements around the reading, nested at most this deep (a deeper one is not
  // looked at), so a page of nested tables keeps no more.
  static constexpr std::size_t kMostTableLevels = 256;
  struct TablePart {
    unsigned depth;
    bool isCell;  // td or th; else tr or table
  };

  void Start(const xmlChar* name, const xmlChar** attributes) {
    Sibling();
    ++m_depth;
    if (Named(name, "title") || Named(name, "h1")) StartHeading(Named(name, "title"));
    const bool isCell = Named(name, "td") || Named(name, "th");
    if (m_search == Search::Cells && isCell && m_depth == m_cellDepth) {
      m_search = Search::InCandidateCell;
      m_text.Clear();
    }
    if ((isCell || Named(name, "tr") || Named(name, "table")) && m_table.size() < kMostTableLevels)
      m_table.push_back({m_depth, isCell});
    if (Named(name, "a")) StartLink(attributes);
  }

  void End(const xmlChar*) {
    if (m_headingDepth == m_depth) EndHeading();
    switch (m_search) {
      case Search::InLink:
        if (m_depth == m_linkDepth) m_search = m_cellDepth ? Search::AfterLinkInCell : Search::Line;
        break;
      case Search::AfterLinkInCell:
        if (m_depth == m_cellDepth) m_search = Search::Cells;
        break;
      case Search::InCandidateCell:
        if (m_depth == m_cellDepth) {
          m_search = Search::Cells;
          // The first cell that reads as a size is the size column, whether or not it is exact.
          if (LooksLikeSize(m_text.Text())) SizeFound(ExactSize(m_text.Text()));
        }
        break;
      case Search::Cells:
        if (m_depth < m_cellDepth) EndSearch();  // the row has ended
        break;
      case Search::Line:
        if (m_depth < m_linkDepth) EndSearch();  // the link's parent has ended
        break;
      case Search::None: break;
    }
    if (!m_table.empty() && m_table.back().depth == m_depth) m_table.pop_back();
    if (m_depth > 0) --m_depth;
  }

  void Text(std::string_view text) {
    if (m_headingDepth) m_heading.Add(text);
    if (m_search == Search::InCandidateCell) m_text.Add(text);
    if (m_search == Search::Line && m_depth == m_linkDepth - 1) TakeLine(text);
  }

  // Anything but text beside a link ends its line.
  void Sibling() {
    if (m_search == Search::Line) EndSearch();
  }

  void StartHeading(bool isTitle) {
    bool& seen = isTitle ? m_titleSeen : m_headingSeen;
    if (seen || m_headingDepth) return;
    seen = true;
    m_headingDepth = m_depth;
    m_heading.Clear();
  }
  void EndHeading() {
    m_page.isIndex = m_page.isIndex || IsIndexTitle(m_heading.Text());
    m_headingDepth = 0;
  }

  void StartLink(const xmlChar** attributes) {
    EndSearch();
    const char* href = nullptr;
    for (const xmlChar** attribute = attributes; attribute && attribute[0]; attribute += 2)
      if (Named(attribute[0], "href")) href = attribute[1] ? reinterpret_cast<const char*>(attribute[1]) : "";
    auto entry = href ? m_base.Resolve(href) : std::nullopt;
    if (!entry) return;
    const auto [known, added] = m_seen.emplace(entry->address, m_page.entries.size());
    if (added) m_page.entries.push_back(std::move(*entry));
    const IndexEntry& listed = m_page.entries[known->second];
    if (listed.isFolder || listed.size) return;
    m_entry = known->second;
    m_search = Search::InLink;
    m_linkDepth = m_depth;
    m_cellDepth = 0;
    if (!m_table.empty() && m_table.back().isCell) m_cellDepth = m_table.back().depth;
    m_lineWords = 0;
    m_text.Clear();
  }

  // "name  date time  size" up to the line's end: a date and a time come before the size,
  // so a number alone after a link is no column.
  void TakeLine(std::string_view text) {
    for (char c : text) {
      if (c == '\n') {
        EndSearch();
        return;
      }
      if (IsBlank(c)) {
        m_inWord = false;
        continue;
      }
      if (!m_inWord) {
        m_inWord = true;
        ++m_lineWords;
        m_text.Clear();
      }
      m_text.Add(std::string_view(&c, 1));
    }
  }

  void EndSearch() {
    if (m_search == Search::Line && m_lineWords >= 3 && !m_page.entries[m_entry].size)
      m_page.entries[m_entry].size = ExactSize(m_text.Text());
    m_search = Search::None;
    m_inWord = false;
  }

  void SizeFound(std::optional<std::uint64_t> size) {
    if (size) m_page.entries[m_entry].size = size;
    m_search = Search::None;
  }

  FolderBase m_base;
  htmlParserCtxtPtr m_context = nullptr;
  Page m_page;
  std::map<std::string, std::size_t> m_seen;  // entries by address
  unsigned m_depth = 0;                       // elements open
  std::vector<TablePart> m_table;
  bool m_titleSeen = false, m_headingSeen = false;
  unsigned m_headingDepth = 0;  // the title or heading being read, 0 for none
  ShortText m_heading;
  Search m_search = Search::None;
  std::size_t m_entry = 0;  // whose size is looked for
  unsigned m_linkDepth = 0;
  unsigned m_cellDepth = 0;  // the link's cell, 0 when it stands in none
  unsigned m_lineWords = 0;
  bool m_inWord = false;
  ShortText m_text;  // the cell read, or the line's latest word
};

IndexPageParser::IndexPageParser(const std::string& folderAddress, const std::string& charset)
    : m_reading(std::make_unique<Reading>(folderAddress, charset)) {}

IndexPageParser::~IndexPageParser() = default;

void IndexPageParser::Feed(std::string_view piece) { m_reading->Feed(piece); }

IndexPageParser::Page IndexPageParser::Finish() { return m_reading->Finish(); }

bool IndexPageParser::LooksLikeSize(std::string_view text) {
  if (text == "-") return true;
  std::size_t at = 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  if (!digits()) return false;
  if (at < text.size() && text[at] == '.' && (++at, !digits())) return false;
  if (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && std::string_view("KMGTPEkmgtpe").find(text[at]) != std::string_view::npos) ++at;
  const std::string_view unit = text.substr(at);
  return unit.empty() || unit == "B" || unit == "iB" || unit == "b";
}

bool IndexPageParser::IsIndexTitle(std::string_view title) {
  title = TrimBlanks(title);
  return title.starts_with("Index of /") || title.starts_with("Directory listing for /");
}

IndexPageParser::Page IndexPageParser::Read(std::string_view page, const std::string& folderAddress,
                                            const std::string& charset) {
  IndexPageParser parser(folderAddress, charset);
  parser.Feed(page);
  return parser.Finish();
}
