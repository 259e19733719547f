#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class InternetSession;

// What takes a page's body as it comes, so that no page is ever held whole.
class PageReader {
 public:
  // Before the first piece of a successful HTML answer: the address that answered, and
  // the charset its Content-Type named (empty when it names none).
  virtual void Begin(const std::string& address, const std::string& charset) = 0;
  virtual void Take(std::string_view piece) = 0;

 protected:
  ~PageReader() = default;
};

// A web page read to its end, up to a bound: what a folder's index page says, handed to a
// PageReader piece by piece.
class HttpPage {
 public:
  // A folder page larger than this is not read on: about 400 000 files on nginx's or
  // Python's pages, where a folder of a hundred thousand is real.
  static constexpr std::size_t kMaxPageBytes = 32 * 1024 * 1024;

  // Runs the prepared GET on `curl` (the session's handle) to the end of the body; only the
  // body of a successful HTML answer is read, into `reader`: a redirect or an error page
  // says all it has to say in its head, and an address ending in "/" may just as well be a
  // 5 GB file. A successful HTML answer whose body did not come whole is a page cut short
  // (Cut()). Throws InternetException when no answer's head arrives at all.
  static std::unique_ptr<HttpPage> Read(InternetSession& session, CURL* curl, const std::string& address,
                                        PageReader& reader);

  std::optional<std::uint32_t> StatusCode() const { return m_statusCode; }
  // The address that answered.
  const std::string& FinalAddress() const { return m_finalAddress; }
  // Where a redirect (a 3xx with a Location) points, as an absolute address; the walk
  // follows it itself, so that it never asks for a folder it has read.
  const std::optional<std::string>& RedirectTarget() const { return m_redirectTarget; }
  // Whether the answer says it is HTML (Content-Type text/html, or XHTML).
  bool IsHtml() const;
  // Why the body of a successful HTML answer did not come whole: CURLE_FILESIZE_EXCEEDED
  // past kMaxPageBytes, CURLE_OPERATION_TIMEDOUT past the deadline, or what else broke it;
  // CURLE_OK for a page read whole. What the reader took of a page cut short is no page.
  CURLcode Cut() const { return m_cut; }

  // The charset parameter of a Content-Type, empty when it names none.
  static std::string CharsetOf(std::string_view contentType);

 private:
  HttpPage() = default;

  std::optional<std::uint32_t> m_statusCode;
  std::string m_finalAddress;
  std::optional<std::string> m_redirectTarget;
  std::string m_contentType;
  CURLcode m_cut = CURLE_OK;
};
