#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "ChildProcess.h"

// One of the project's test servers (tests/support/*.py) on 127.0.0.1, started
// for a test and gone with it.
class TestServer {
 public:
  // The scripted HTTP server; `mode` "http" or "silent" (accepts, never speaks), on
  // `address` (another loopback address: 127.0.0.2, say); every request's head is logged.
  static std::unique_ptr<TestServer> Http(const std::string& mode = "http",
                                          const std::string& logFile = "",
                                          const std::string& address = "127.0.0.1");
  // The same routes over TLS, with TlsCertificate() as its certificate.
  static std::unique_ptr<TestServer> Https();
  // pyftpdlib serving `root` read-only; extra arguments as ftp_server.py takes them.
  static std::unique_ptr<TestServer> Ftp(const std::string& root,
                                         const std::vector<std::string>& extra = {});
  // vsftpd, anonymous and read-only, rooted at the real root: a file's address is its
  // absolute path. `work` is an empty folder the caller owns, for vsftpd's configuration.
  static std::unique_ptr<TestServer> Vsftpd(const std::string& root, const std::string& work);
  // nginx over TLS with HTTP/2, serving `files` (name, size) from `work`, an empty folder
  // the caller owns; each request is logged to `logFile` with its connection's number.
  static std::unique_ptr<TestServer> Nginx(const std::string& work, const std::string& logFile,
                                           const std::vector<std::pair<std::string, std::uint64_t>>& files);
  // nginx over plain HTTP listing folders with its default index pages: /exact/ and
  // /rounded/ over the same `files` (a name may hold "/") and empty `folders`; /status is
  // its stub_status.
  static std::unique_ptr<TestServer> NginxIndex(const std::string& work, const std::string& logFile,
                                                const std::vector<std::pair<std::string, std::uint64_t>>& files,
                                                const std::vector<std::string>& folders);
  // nginx over plain HTTP with the answers a query must read rightly (nginx_server.py
  // --answers): a login (me:secret), a cookie-guarded file, a compressed file, and files
  // named by Content-Disposition.
  static std::unique_ptr<TestServer> NginxAnswers(const std::string& work, const std::string& logFile);
  // Python's http.server serving `root`.
  static std::unique_ptr<TestServer> PythonIndex(const std::string& root);
  // The loopback-only HTTP proxy (CONNECT tunnels and forwarded GETs); with a log
  // file, every request line it is asked is written there.
  static std::unique_ptr<TestServer> Proxy(const std::string& logFile = "");

  // The test certificate (and key) for 127.0.0.1 and localhost, in PEM; a client
  // that takes it as its authority bundle trusts Https().
  static std::string TlsCertificate();

  int Port() const { return m_port; }
  std::string Url(const std::string& scheme, const std::string& path) const;

 private:
  explicit TestServer(const std::vector<std::string>& argv);

  ChildProcess m_process;
  std::string m_host = "127.0.0.1";
  int m_port = 0;
};

// What the HTTP servers' log (`logFile`, one or several servers writing to it) tells of
// their connections: how many they accepted, and the most they held open at once.
struct ConnectionCount {
  int opened = 0;
  int mostAtOnce = 0;
};
ConnectionCount CountConnections(const std::string& logText);
inline int MostConnectionsAtOnce(const std::string& logText) { return CountConnections(logText).mostAtOnce; }

// URL-safe base64, as the HTTP server's /raw/ and /redirect/ routes take it.
std::string Base64Url(const std::string& bytes);

// A fresh, empty folder below the system's temporary folder.
std::string MakeTempFolder();
