#include "net/HttpFile.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

#include "core/AsciiLower.h"
#include "core/ReadDigits.h"
#include "core/TrimBlanks.h"
#include "net/ContentDisposition.h"
#include "net/InternetException.h"
#include "net/InternetSession.h"
#include "net/SafeFileName.h"

namespace {

// The header callback sees every head curl reads (interim answers and redirects
// included; a proxy's CONNECT answers are suppressed). Each head ends with its
// blank line; there curl has parsed the head, and curl is asked what it holds
// for that response: its status code, its Location and its Content-Length
// (curl_easy_header with request -1, origin CURLH_HEADER: the current response's
// own headers, not those of a 1xx before it). At the blank line of the final
// head the transfer stops, so the body is never read.
struct HeadReader {
  CURL* curl = nullptr;
  long maxRedirects = 0;
  bool stopAtHead = true;
  bool headComplete = false;
  long statusCode = 0;
  std::optional<std::uint64_t> contentLength;
  std::optional<std::uint64_t> rangeTotal;
  AnswerFacts facts;
  std::optional<std::string> ftpRedirect;
  std::optional<std::string> retryAfter;

  // Returns false to stop the transfer: the final head of a GET is complete, or the
  // next address is an FTP server's.
  bool TakeLine(std::string_view line) {
    if (line != "\r\n" && line != "\n") return true;
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // Interim answers and redirects that curl will follow are not the final head.
    if (code >= 100 && code < 200) return true;
    if (code >= 300 && code < 400 && CurlFollows()) {
      ftpRedirect = FtpTarget();
      return !ftpRedirect;
    }
    statusCode = code;
    ReadFinalHead();
    headComplete = true;
    return !stopAtHead;
  }

  void ReadFinalHead() {
    contentLength = ReadContentLength();
    if (const auto range = Value("Content-Range")) rangeTotal = HttpFile::ParseContentRangeTotal(*range);
    facts.contentType = Value("Content-Type");
    facts.lastModified = ReadLastModified();
    facts.acceptsRanges = ReadAcceptsRanges();
    if (const auto encoding = Value("Content-Encoding")) facts.contentEncoding = HttpFile::ReadContentEncoding(*encoding);
    if (const auto disposition = Value("Content-Disposition")) facts.fileName = ContentDisposition::FileName(*disposition);
    retryAfter = Value("Retry-After");
  }

  std::optional<std::string> Value(const char* name) const {
    const curl_header* header = Header(name, 0);
    if (!header || !header->value) return std::nullopt;
    return std::string(header->value);
  }

  // An HTTP date as curl reads one; a date curl cannot read, or one outside 1970 to
  // 9999 (an HTTP date's year has four digits), is none.
  std::optional<std::int64_t> ReadLastModified() const {
    constexpr time_t kLastSecondOf9999 = 253402300799;  // 9999-12-31T23:59:59Z
    const auto value = Value("Last-Modified");
    if (!value) return std::nullopt;
    const time_t seconds = curl_getdate(value->c_str(), nullptr);
    if (seconds < 0 || seconds > kLastSecondOf9999) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
  }

  // "bytes" among the units the server names; "none" or any other unit is a no.
  std::optional<bool> ReadAcceptsRanges() const {
    const auto value = Value("Accept-Ranges");
    if (!value) return std::nullopt;
    std::string_view units(*value);
    while (!units.empty()) {
      const auto comma = units.find(',');
      const std::string_view unit = TrimBlanks(units.substr(0, comma));
      if (unit.size() == 5 && curl_strnequal(unit.data(), "bytes", 5)) return true;
      if (comma == std::string_view::npos) break;
      units.remove_prefix(comma + 1);
    }
    return false;
  }

  const curl_header* Header(const char* name, std::size_t index) const {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, name, index, CURLH_HEADER, -1, &header) != CURLHE_OK) return nullptr;
    return header;
  }

  // curl follows a 3xx whose first Location is not empty once trimmed. curl 7.88
  // trims the values it keeps, but leaves the CR of a value that is empty
  // ("Location:\r\n"), so blanks and line ends are taken off here as well.
  bool CurlFollows() const {
    const curl_header* location = Header("Location", 0);
    return location && location->value && !TrimBlanks(location->value).empty();
  }

  // The Location read against the address that answered, as curl reads it to follow,
  // when it leads to an FTP server. curl is not let follow there (its own FTP would
  // download the file in passive mode). At curl's redirect limit nothing is followed.
  std::optional<std::string> FtpTarget() const {
    long followed = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &followed);
    const curl_header* location = Header("Location", 0);
    if (followed >= maxRedirects || !location || !location->value) return std::nullopt;
    CURLU* url = curl_url();
    std::optional<std::string> target;
    char* scheme = nullptr;
    char* text = nullptr;
    if (url && curl_url_set(url, CURLUPART_URL, EffectiveUrl().c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location->value, CURLU_URLENCODE | CURLU_ALLOW_SPACE) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && curl_strequal(scheme, "ftp") &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
      target = text;
    curl_free(scheme);
    curl_free(text);
    curl_url_cleanup(url);
    return target;
  }

  std::string EffectiveUrl() const {
    const char* url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url);
    return url ? url : "";
  }

  // Every Content-Length value of the response must read as the same number
  // (several headers, or a comma-separated list, as RFC 9110 allows); otherwise
  // the answer carries no readable length. A 204 has no content, whatever it says,
  // and a Transfer-Encoding overrides any Content-Length (RFC 9112, 6.3).
  std::optional<std::uint64_t> ReadContentLength() const {
    if (statusCode == 204 || Header("Transfer-Encoding", 0)) return std::nullopt;
    const curl_header* first = Header("Content-Length", 0);
    if (!first) return std::nullopt;
    const std::size_t amount = first->amount;
    std::optional<std::uint64_t> length;
    for (std::size_t index = 0; index < amount; ++index) {
      const curl_header* header = Header("Content-Length", index);
      if (!header || !header->value) return std::nullopt;
      std::string_view values(header->value);
      while (true) {
        const auto comma = values.find(',');
        const auto value = HttpFile::ParseContentLength(values.substr(0, comma));
        if (!value || (length && *length != *value)) return std::nullopt;
        length = value;
        if (comma == std::string_view::npos) break;
        values.remove_prefix(comma + 1);
      }
    }
    return length;
  }
};

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* reader) {
  const std::size_t bytes = size * count;
  return static_cast<HeadReader*>(reader)->TakeLine({data, bytes}) ? bytes : 0;
}

std::size_t OnBody(char*, std::size_t, std::size_t, void*) {
  return 0;  // the body is never wanted
}

}  // namespace

std::optional<std::uint64_t> HttpFile::ParseContentLength(std::string_view value) {
  return ReadDigits(TrimBlanks(value));
}

std::optional<std::chrono::seconds> HttpFile::ParseRetryAfter(std::string_view value,
                                                             std::chrono::system_clock::time_point now) {
  const std::int64_t longest = kRetryAfterCeiling.count();
  value = TrimBlanks(value);
  const bool onlyDigits = !value.empty() && value.find_first_not_of("0123456789") == std::string_view::npos;
  // Digits past 2^64 - 1 are still seconds, more than any wait.
  if (onlyDigits) return std::chrono::seconds(std::min<std::uint64_t>(ReadDigits(value).value_or(longest), longest));
  const time_t date = curl_getdate(std::string(value).c_str(), nullptr);
  if (date < 0) return std::nullopt;
  // Counted in whole seconds, as the date is: the clock's own nanoseconds end in 2262, and
  // a date may be as late as 9999 or later. From the start of the second `now` is in, the
  // part of a second left rounds up.
  const std::int64_t nowSeconds = std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
  if (date >= nowSeconds + longest) return kRetryAfterCeiling;
  return std::chrono::seconds(std::max<std::int64_t>(date - nowSeconds, 0));
}

std::optional<std::uint64_t> HttpFile::ParseContentRangeTotal(std::string_view value) {
  const auto number = [&value](char end) -> std::optional<std::uint64_t> {
    const std::size_t stop = end ? value.find(end) : value.size();
    if (stop == std::string_view::npos) return std::nullopt;
    const auto result = ReadDigits(value.substr(0, stop));
    value.remove_prefix(stop + (end ? 1 : 0));
    return result;
  };
  value = TrimBlanks(value);
  if (value.size() < 6 || !curl_strnequal(value.data(), "bytes ", 6)) return std::nullopt;
  value = TrimBlanks(value.substr(6));
  const auto first = number('-');
  const auto last = first ? number('/') : std::nullopt;
  const auto total = last ? number('\0') : std::nullopt;
  if (!total || *first > *last || *last >= *total) return std::nullopt;
  return total;
}

std::optional<std::string> HttpFile::ReadContentEncoding(std::string_view value) {
  constexpr std::size_t kLongest = 64;
  const auto isTokenCharacter = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  };
  std::string names;
  const std::string lowered = AsciiLower(value);
  for (std::string_view rest = lowered; !rest.empty();) {
    const std::size_t comma = std::min(rest.find(','), rest.size());
    const std::string_view name = TrimBlanks(rest.substr(0, comma));
    rest.remove_prefix(std::min(comma + 1, rest.size()));
    if (name.empty() || name == "identity" || !std::all_of(name.begin(), name.end(), isTokenCharacter)) continue;
    if (names.size() + (names.empty() ? 0 : 2) + name.size() > kLongest) break;
    names += (names.empty() ? "" : ", ") + std::string(name);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

std::unique_ptr<HttpFile> HttpFile::Open(InternetSession& session, CURL* curl, const std::string& address,
                                         long maxRedirects, bool stopAtHead) {
  HeadReader reader;
  reader.curl = curl;
  reader.maxRedirects = maxRedirects;
  reader.stopAtHead = stopAtHead;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reader);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
  const CURLcode result = session.Perform();

  if (reader.ftpRedirect) {
    AnswerFacts facts;
    facts.finalAddress = *reader.ftpRedirect;
    return std::unique_ptr<HttpFile>(
        new HttpFile(std::nullopt, std::nullopt, std::nullopt, std::move(facts), std::move(reader.ftpRedirect)));
  }
  // A GET is stopped at its head on purpose; a HEAD that did not end well is no answer.
  const bool answered = stopAtHead ? reader.headComplete || result == CURLE_OK : result == CURLE_OK;
  if (!answered) throw InternetException(result, curl_easy_strerror(result));

  if (!reader.headComplete) {
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reader.statusCode);
    reader.ReadFinalHead();
  }
  const long code = reader.statusCode;
  std::optional<std::uint32_t> status;
  if (code > 0) status = static_cast<std::uint32_t>(code);
  reader.facts.finalAddress = reader.EffectiveUrl();
  long followed = 0;
  curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &followed);
  reader.facts.redirected = followed > 0 && reader.facts.finalAddress != address;
  if (!reader.facts.fileName) reader.facts.fileName = SafeFileName::OfAddress(reader.facts.finalAddress);
  if (status) reader.facts.replyCode = code;
  return std::unique_ptr<HttpFile>(new HttpFile(status, reader.contentLength, reader.rangeTotal,
                                                std::move(reader.facts), std::nullopt, std::move(reader.retryAfter)));
}
