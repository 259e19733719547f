#include "net/HttpPage.h"

#include <curl/curl.h>

#include "core/TrimBlanks.h"
#include "net/InternetException.h"
#include "net/InternetSession.h"

namespace {

struct BodyReader {
  std::string body;
  bool tooLarge = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* reader) {
  auto* page = static_cast<BodyReader*>(reader);
  const std::size_t bytes = size * count;
  if (page->body.size() + bytes > HttpPage::kMaxPageBytes) {
    page->tooLarge = true;
    return 0;
  }
  page->body.append(data, bytes);
  return bytes;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace

std::unique_ptr<HttpPage> HttpPage::Read(InternetSession& session, CURL* curl, const std::string& address) {
  BodyReader reader;
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reader);
  const CURLcode result = session.Perform();
  if (reader.tooLarge) throw InternetException(CURLE_FILESIZE_EXCEEDED, "the page is too large");
  if (result != CURLE_OK) throw InternetException(result, curl_easy_strerror(result));
  std::unique_ptr<HttpPage> page(new HttpPage);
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
  page->m_body = std::move(reader.body);
  return page;
}

bool HttpPage::IsHtml() const {
  const std::string type = Lower(TrimBlanks(std::string_view(m_contentType).substr(0, m_contentType.find(';'))));
  return type == "text/html" || type == "application/xhtml+xml";
}

std::string HttpPage::Charset() const {
  const std::string lower = Lower(m_contentType);
  const auto at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string_view value = std::string_view(m_contentType).substr(at + 8);
  value = value.substr(0, value.find(';'));
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return std::string(value);
}
