#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/AnswerFacts.h"

using CURL = void;
class InternetSession;

// The head of an HTTP answer: what a size query asks of it, and nothing of its body.
class HttpFile {
 public:
  // Runs the prepared request on `curl` (the session's handle) until the final
  // response's headers are in: a GET is stopped there, so its body is never read; a
  // HEAD, which has none, runs to its end, so the connection is kept for the next
  // request. Throws InternetException when no head arrives (or a HEAD fails).
  static std::unique_ptr<HttpFile> Open(InternetSession& session, CURL* curl, const std::string& address,
                                        long maxRedirects, bool stopAtHead);

  // Nothing when the answer carried no Content-Length that reads as a number.
  std::optional<std::uint64_t> QueryInfoContentLength() const { return m_contentLength; }
  // Nothing when the answer had no readable status code.
  std::optional<std::uint32_t> QueryInfoStatusCode() const { return m_statusCode; }
  // The complete length of a range answer ("Content-Range: bytes 0-0/N"); nothing
  // when the answer carried no such header or its total was not a number.
  std::optional<std::uint64_t> QueryInfoRangeTotal() const { return m_rangeTotal; }
  // How long the server asks to be left alone before the next request (Retry-After, as
  // seconds or as a date, read against `now`); nothing when it did not say, or said
  // something else. A date that has passed is no wait; a wait longer than
  // kRetryAfterCeiling (a date past the clock's range, seconds past 2^64) is that.
  static constexpr std::chrono::seconds kRetryAfterCeiling{1ll << 32};
  std::optional<std::chrono::seconds> QueryInfoRetryAfter(std::chrono::system_clock::time_point now) const {
    return m_retryAfter ? ParseRetryAfter(*m_retryAfter, now) : std::nullopt;
  }
  static std::optional<std::chrono::seconds> ParseRetryAfter(std::string_view value,
                                                             std::chrono::system_clock::time_point now);
  // The rest of what the final answer said; its address after the redirects.
  const AnswerFacts& Facts() const { return m_facts; }
  // Where a redirect to FTP points (an absolute ftp address). Such a redirect is not
  // followed here: the FTP server is asked as any FTP address is.
  const std::optional<std::string>& FtpRedirect() const { return m_ftpRedirect; }
  void Close() {}

  // One Content-Length value as we read it: decimal digits only, blanks around them
  // allowed, at most 2^64 - 1. Anything else is no readable length.
  static std::optional<std::uint64_t> ParseContentLength(std::string_view value);
  // The total of one Content-Range value: "bytes FIRST-LAST/TOTAL", decimal numbers
  // that fit 64 bits, FIRST <= LAST < TOTAL. "*" as the total, or anything else, is none.
  static std::optional<std::uint64_t> ParseContentRangeTotal(std::string_view value);
  // How a body was sent compressed, from a Content-Encoding value: the encodings named, in
  // lower case, as ", "-separated names (each of a token's characters, RFC 9110), at most
  // 64 characters in all. None where it is "identity" or names nothing.
  static std::optional<std::string> ReadContentEncoding(std::string_view value);

 private:
  HttpFile(std::optional<std::uint32_t> statusCode, std::optional<std::uint64_t> contentLength,
           std::optional<std::uint64_t> rangeTotal, AnswerFacts facts,
           std::optional<std::string> ftpRedirect = std::nullopt, std::optional<std::string> retryAfter = std::nullopt)
      : m_statusCode(statusCode),
        m_contentLength(contentLength),
        m_rangeTotal(rangeTotal),
        m_facts(std::move(facts)),
        m_ftpRedirect(std::move(ftpRedirect)),
        m_retryAfter(std::move(retryAfter)) {}

  std::optional<std::uint32_t> m_statusCode;
  std::optional<std::uint64_t> m_contentLength;
  std::optional<std::uint64_t> m_rangeTotal;
  AnswerFacts m_facts;
  std::optional<std::string> m_ftpRedirect;
  std::optional<std::string> m_retryAfter;
};
