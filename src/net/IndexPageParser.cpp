#include "net/IndexPageParser.h"

#include <curl/curl.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <map>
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

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

std::optional<std::string> Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string TextOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// The next node in document order, within `top`; no recursion, so a page nested
// however deeply cannot exhaust the stack.
const xmlNode* NextNode(const xmlNode* node, const xmlNode* top) {
  if (node->children) return node->children;
  while (node && node != top) {
    if (node->next) return node->next;
    node = node->parent;
  }
  return nullptr;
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

// A table row (Apache, lighttpd): the first cell after the link's that reads as a size.
std::optional<std::uint64_t> SizeInRow(const xmlNode* cell) {
  for (const xmlNode* next = cell->next; next; next = next->next) {
    if (!IsElement(next, "td") && !IsElement(next, "th")) continue;
    const std::string text = TextOf(next);
    if (IndexPageParser::LooksLikeSize(TrimBlanks(text))) return ExactSize(text);
  }
  return std::nullopt;
}

// A preformatted listing (nginx, Apache's plain one): "name  date time  size" up to the
// line's end; the size is the line's last word.
std::optional<std::uint64_t> SizeOnLine(const xmlNode* link) {
  std::string line;
  for (const xmlNode* next = link->next; next && next->type == XML_TEXT_NODE; next = next->next) {
    const std::string text = TextOf(next);
    const auto end = text.find('\n');
    line += text.substr(0, end);
    if (end != std::string::npos) break;
  }
  std::vector<std::string_view> words;
  std::string_view rest(line);
  while (!(rest = TrimBlanks(rest)).empty()) {
    const auto blank = rest.find_first_of(" \t");
    words.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank);
  }
  // A date and a time come before the size; a number alone after a link is no column.
  if (words.size() < 3) return std::nullopt;
  return ExactSize(words.back());
}

const xmlNode* EnclosingCell(const xmlNode* link) {
  for (const xmlNode* up = link->parent; up && up->type == XML_ELEMENT_NODE; up = up->parent) {
    if (IsElement(up, "td") || IsElement(up, "th")) return up;
    if (IsElement(up, "tr") || IsElement(up, "table")) break;
  }
  return nullptr;
}

std::optional<std::uint64_t> SizeBeside(const xmlNode* link) {
  if (const xmlNode* cell = EnclosingCell(link)) return SizeInRow(cell);
  return SizeOnLine(link);
}

}  // namespace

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

std::vector<IndexEntry> IndexPageParser::Parse(std::string_view page, const std::string& folderAddress,
                                               const std::string& charset) {
  return Read(page, folderAddress, charset).entries;
}

IndexPageParser::Page IndexPageParser::Read(std::string_view page, const std::string& folderAddress,
                                            const std::string& charset) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  const FolderBase base(folderAddress);
  if (!base.Valid() || page.empty() || page.size() > INT_MAX) return {};
  constexpr int kOptions = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  const std::unique_ptr<xmlDoc, DocumentFree> document(htmlReadMemory(
      page.data(), static_cast<int>(page.size()), nullptr, charset.empty() ? nullptr : charset.c_str(), kOptions));
  if (!document) return {};
  const xmlNode* top = xmlDocGetRootElement(document.get());
  Page read;
  std::vector<IndexEntry>& entries = read.entries;
  std::map<std::string, std::size_t> seen;
  // The first title and the first heading are looked at, no more: a page of nested
  // headings costs no more than one.
  bool titleSeen = false, headingSeen = false;
  for (const xmlNode* node = top; node; node = NextNode(node, top)) {
    bool& seenOne = IsElement(node, "title") ? titleSeen : headingSeen;
    if (!seenOne && (IsElement(node, "title") || IsElement(node, "h1"))) {
      seenOne = true;
      read.isIndex = read.isIndex || IsIndexTitle(TextOf(node));
    }
    if (!IsElement(node, "a")) continue;
    xmlChar* href = xmlGetProp(node, reinterpret_cast<const xmlChar*>("href"));
    auto entry = href ? base.Resolve(reinterpret_cast<const char*>(href)) : std::nullopt;
    xmlFree(href);
    if (!entry) continue;
    if (!entry->isFolder) entry->size = SizeBeside(node);
    const auto [known, added] = seen.emplace(entry->address, entries.size());
    if (added)
      entries.push_back(std::move(*entry));
    else if (!entries[known->second].size)
      entries[known->second].size = entry->size;
  }
  return read;
}
