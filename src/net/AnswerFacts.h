#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What a server's answer said of a file besides its size, each only where the
// server said it; for a script that wants more than the verdict.
struct AnswerFacts {
  std::string finalAddress;                  // after the redirects that were followed
  bool redirected = false;                   // a redirect led to another address than the one asked
  std::optional<long> replyCode;             // the HTTP status, or the FTP server's last reply
  std::optional<std::string> contentType;
  std::optional<std::int64_t> lastModified;  // seconds since 1970-01-01 UTC
  std::optional<bool> acceptsRanges;         // a download could be resumed (Accept-Ranges: bytes)
  // How the body was sent compressed (Content-Encoding, lowered), when it was: the length is
  // then the compressed one. Only the characters of encoding names, and at most 64 of them.
  std::optional<std::string> contentEncoding;
  // The name a download would be saved under: Content-Disposition's, else the last segment
  // of the final address; SafeFileName's rule, never a path.
  std::optional<std::string> fileName;
};
