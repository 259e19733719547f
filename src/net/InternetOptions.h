#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// How patient a query is with a server, and how it introduces itself.
struct InternetOptions {
  std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
  // A transfer, or a server reply, that makes no progress for this long ends the query;
  // so does an active-mode FTP server that does not open the data connection in this time.
  std::chrono::milliseconds stallTimeout{std::chrono::seconds(30)};
  // The whole query, from the first connect to the last byte read, ends after this long,
  // however steadily a server keeps sending (a listing or a head that never ends).
  // Longer than the connect and stall timeouts, so that each of those still has its say.
  std::chrono::milliseconds queryDeadline{std::chrono::seconds(60)};
  long maxRedirects = 10;
  std::string userAgent = "Quorvane";
  // More request headers for HTTP ("Name: value"), as the user wrote them.
  std::vector<std::string> headers;
  // A proxy for every scheme instead of the environment's ("" for none), and the hosts
  // reached without one; nothing: as the environment says.
  std::optional<std::string> proxy;
  std::optional<std::string> noProxy;
  // How often an answer that may pass (a busy server, a failed connection) is asked again.
  unsigned retries = 0;
  // https servers' certificates are verified, against these authorities (a PEM file) when
  // given, else the environment's (CURL_CA_BUNDLE, SSL_CERT_FILE) or the system's.
  bool verifyCertificates = true;
  std::optional<std::string> caFile;
  // A login ("user:password") for the servers asked where an address gives none. curl sends
  // it to the host, port and scheme first asked only, never to where a redirect leads.
  std::optional<std::string> login;
  // A .netrc file curl takes a login from, by the host's name, where neither the address
  // nor `login` gives one. Read again for each request, so only a file found fit is named.
  std::optional<std::string> netrcFile;
  // Cookies for curl's cookie engine (CookieLines): each goes only to the hosts and paths
  // it names. Shared: a list's queries all send the same.
  std::shared_ptr<const std::vector<std::string>> cookieLines;
  // Cookies given as "NAME=VALUE; ...": each request's own host gets them, and no host a
  // redirect leads to.
  std::optional<std::string> inlineCookies;
};
