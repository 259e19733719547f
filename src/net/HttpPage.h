#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>
class InternetSession;

// A web page read whole, up to a bound: what a folder's index page says.
class HttpPage {
 public:
  // A folder page larger than this is not read (about 50 000 entries of nginx's).
  static constexpr std::size_t kMaxPageBytes = 8 * 1024 * 1024;

  // Runs the prepared GET on `curl` (the session's handle) to the end of the body; the
  // body of an answer that is no successful HTML page is not read (Body() is empty).
  // A successful HTML answer whose body did not come whole is a page cut short (Cut()).
  // Throws InternetException when no answer's head arrives at all.
  static std::unique_ptr<HttpPage> Read(InternetSession& session, CURL* curl, const std::string& address);

  std::optional<std::uint32_t> StatusCode() const { return m_statusCode; }
  // The address that answered.
  const std::string& FinalAddress() const { return m_finalAddress; }
  // Where a redirect (a 3xx with a Location) points, as an absolute address; the walk
  // follows it itself, so that it never asks for a folder it has read.
  const std::optional<std::string>& RedirectTarget() const { return m_redirectTarget; }
  // Whether the answer says it is HTML (Content-Type text/html, or XHTML).
  bool IsHtml() const;
  // The Content-Type's charset parameter, empty when it names none.
  std::string Charset() const;
  const std::string& Body() const { return m_body; }
  // Why the body of a successful HTML answer did not come whole: CURLE_FILESIZE_EXCEEDED
  // past kMaxPageBytes, CURLE_OPERATION_TIMEDOUT past the deadline, or what else broke it;
  // CURLE_OK for a page read whole. A page cut short has no body.
  CURLcode Cut() const { return m_cut; }

 private:
  HttpPage() = default;

  std::optional<std::uint32_t> m_statusCode;
  std::string m_finalAddress;
  std::optional<std::string> m_redirectTarget;
  std::string m_contentType;
  std::string m_body;
  CURLcode m_cut = CURLE_OK;
};
