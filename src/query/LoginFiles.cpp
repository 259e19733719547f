/*
 * Reads the request's .netrc and cookie file into its connection, returning the path of the first
 * one that cannot be used.
 */
#include "query/LoginFiles.h"

#include <memory>
#include <vector>

#include "net/CookieLines.h"
#include "net/NetrcFile.h"
#include "query/QueryRequest.h"

std::optional<std::string> LoginFiles::Take(QueryRequest& request) {
  if (const auto& netrc = request.netrcFileIfThere) {
    bool absent = false;
    // A .netrc that is absent is skipped quietly; one that is there but unfit is named.
    if (!NetrcFile::Unfit(*netrc, &absent))
      request.connection.netrcFile = *netrc;
    else if (!absent)
      return *netrc;
  }
  if (const auto& cookies = request.cookieFile) {
    std::vector<std::string> lines;
    if (CookieLines::ReadFile(*cookies, lines)) return *cookies;
    request.connection.cookieLines = std::make_shared<const std::vector<std::string>>(std::move(lines));
  }
  return std::nullopt;
}
