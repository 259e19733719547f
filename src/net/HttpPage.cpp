#include "net/HttpPage.h"

#include <curl/curl.h>

#include "core/AsciiLower.h"
#include "core/TrimBlanks.h"
#include "net/InternetException.h"
#include "net/InternetSession.h"

namespace {

bool NamesHtml(const char* contentType) {
  if (!contentType) return false;
  const std::string_view type(contentType);
  const std::string media = AsciiLower(TrimBlanks(type.substr(0, type.find(';'))));
  return media == "text/html" || media == "application/xhtml+xml";
}

struct BodyReader {
  CURL* curl = nullptr;
  PageReader* reader = nullptr;
  std::size_t taken = 0;
  bool tooLarge = false;
  bool looked = false;
  bool unwanted = false;  // no successful HTML answer: its body is never read
};

// Only a successful HTML answer is read: an address ending in "/" may just as well be a
// 5 GB file, and a redirect or an error page says all it has to say in its head.
bool Wanted(CURL* curl) {
  long code = 0;
  const char* type = nullptr;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
  return code >= 200 && code <= 299 && NamesHtml(type);
}

void BeginReading(BodyReader& page) {
  const char* address = nullptr;
  const char* type = nullptr;
  curl_easy_getinfo(page.curl, CURLINFO_EFFECTIVE_URL, &address);
  curl_easy_getinfo(page.curl, CURLINFO_CONTENT_TYPE, &type);
  page.reader->Begin(address ? address : "", HttpPage::CharsetOf(type ? type : ""));
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* reader) {
  auto* page = static_cast<BodyReader*>(reader);
  const std::size_t bytes = size * count;
  if (!page->looked) {
    page->looked = true;
    page->unwanted = !Wanted(page->curl);
    if (!page->unwanted) BeginReading(*page);
  }
  if (page->unwanted) return 0;
  if (page->taken + bytes > HttpPage::kMaxPageBytes) {
    page->tooLarge = true;
    return 0;
  }
  page->taken += bytes;
  page->reader->Take(std::string_view(data, bytes));
  return bytes;
}

}  // namespace

std::unique_ptr<HttpPage> HttpPage::Read(InternetSession& session, CURL* curl, const std::string& address,
                                         PageReader& pageReader) {
  BodyReader reader;
  reader.curl = curl;
  reader.reader = &pageReader;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
  const CURLcode result = session.Perform();
  // A head that said "a page follows" makes a failure after it the page's: one too large or
  // too slow to read is a folder that could not be read, not a server that did not answer.
  const bool pageAnswered = reader.looked ? !reader.unwanted : Wanted(curl);
  // A page without a body still begins (and ends) for its reader.
  if (!reader.looked && pageAnswered && result == CURLE_OK) BeginReading(reader);
  if (result != CURLE_OK && !reader.unwanted && !pageAnswered)
    throw InternetException(result, curl_easy_strerror(result));
  std::unique_ptr<HttpPage> page(new HttpPage);
  if (reader.tooLarge)
    page->m_cut = CURLE_FILESIZE_EXCEEDED;
  else if (result != CURLE_OK && pageAnswered)
    page->m_cut = result;
  long code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
  if (code > 0) page->m_statusCode = static_cast<std::uint32_t>(code);
  const char* text = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &text) == CURLE_OK && text) page->m_finalAddress = text;
  text = nullptr;
  if (code >= 300 && code <= 399 && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &text) == CURLE_OK && text)
    page->m_redirectTarget = text;
  text = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &text) == CURLE_OK && text) page->m_contentType = text;
  return page;
}

bool HttpPage::IsHtml() const { return NamesHtml(m_contentType.c_str()); }

std::string HttpPage::CharsetOf(std::string_view contentType) {
  const std::string lower = AsciiLower(contentType);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string_view value = contentType.substr(at + 8);
  value = value.substr(0, value.find(';'));
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}
