/*
 * Starts the project's Python test servers as child processes and offers small helpers their tests
 * share. Each factory builds an argument list of the fixed interpreter, the script's path in the
 * source tree and its flags, then hands it to the private constructor. The constructor blocks
 * until the script names its port, so a returned server is already listening. Url() joins the kept
 * host and port into an address. Base64Url, MakeTempFolder and CountConnections are free helpers:
 * they encode route arguments, make work folders and read the servers' logs.
 */
#include "TestServers.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#ifndef QUORVANE_SOURCE_DIR
#error "QUORVANE_SOURCE_DIR must name the source tree"
#endif

namespace {

// Debian's interpreter: the first python3 on PATH may lack Debian's pyftpdlib.
constexpr const char* kPython = "/usr/bin/python3";

// Scripts are found through the compile-time source path, so tests run from any working folder.
std::string Script(const std::string& name) {
  return std::string(QUORVANE_SOURCE_DIR) + "/tests/support/" + name;
}

}  // namespace

// Every script reports on its first output line, e.g. "PORT 41234", which substr(5) turns into
// 41234. On a timeout or any other first line, the process gets two seconds to end so its stderr
// can be quoted. argv[1] is the script's path, since every factory puts it second.
TestServer::TestServer(const std::vector<std::string>& argv) : m_process(argv) {
  const std::string line = m_process.ReadLine(std::chrono::seconds(20));
  if (!line.starts_with("PORT ")) {
    m_process.Finish(std::chrono::seconds(2));
    throw std::runtime_error("test server did not start: " + argv[1] + "\n" + m_process.Stderr());
  }
  m_port = std::stoi(line.substr(5));
}

// The address goes to the script as --bind and is kept as m_host, so Url() names the address
// actually bound. The other factories keep the default 127.0.0.1.
std::unique_ptr<TestServer> TestServer::Http(const std::string& mode, const std::string& logFile,
                                             const std::string& address) {
  std::vector<std::string> argv = {kPython, Script("http_server.py"), "--mode", mode, "--bind", address};
  // An empty logFile leaves --log out entirely rather than passing an empty path.
  if (!logFile.empty()) argv.insert(argv.end(), {"--log", logFile});
  std::unique_ptr<TestServer> server(new TestServer(argv));
  server->m_host = address;
  return server;
}

std::unique_ptr<TestServer> TestServer::Https() {
  return std::unique_ptr<TestServer>(
      new TestServer({kPython, Script("http_server.py"), "--tls", TlsCertificate()}));
}

std::unique_ptr<TestServer> TestServer::Proxy(const std::string& logFile) {
  std::vector<std::string> argv = {kPython, Script("connect_proxy.py")};
  if (!logFile.empty()) argv.insert(argv.end(), {"--log", logFile});
  return std::unique_ptr<TestServer>(new TestServer(argv));
}

std::unique_ptr<TestServer> TestServer::Nginx(const std::string& work, const std::string& logFile,
                                              const std::vector<std::pair<std::string, std::uint64_t>>& files) {
  std::vector<std::string> argv = {kPython, Script("nginx_server.py"), "--work", work, "--log", logFile};
  // Each pair becomes one flag, e.g. ("a.bin", 1024) gives "--file a.bin=1024". The script is
  // trusted to create a file of that size.
  for (const auto& [name, size] : files) argv.insert(argv.end(), {"--file", name + "=" + std::to_string(size)});
  return std::unique_ptr<TestServer>(new TestServer(argv));
}

std::unique_ptr<TestServer> TestServer::NginxIndex(const std::string& work, const std::string& logFile,
                                                   const std::vector<std::pair<std::string, std::uint64_t>>& files,
                                                   const std::vector<std::string>& folders) {
  std::vector<std::string> argv = {kPython, Script("nginx_server.py"), "--work", work, "--log", logFile, "--autoindex"};
  for (const auto& [name, size] : files) argv.insert(argv.end(), {"--file", name + "=" + std::to_string(size)});
  // Folders come after all files and are passed by name only, with no size.
  for (const auto& name : folders) argv.insert(argv.end(), {"--folder", name});
  return std::unique_ptr<TestServer>(new TestServer(argv));
}

std::unique_ptr<TestServer> TestServer::NginxAnswers(const std::string& work, const std::string& logFile) {
  return std::unique_ptr<TestServer>(
      new TestServer({kPython, Script("nginx_server.py"), "--work", work, "--log", logFile, "--answers"}));
}

std::unique_ptr<TestServer> TestServer::PythonIndex(const std::string& root) {
  return std::unique_ptr<TestServer>(new TestServer({kPython, Script("python_index_server.py"), "--root", root}));
}

std::string TestServer::TlsCertificate() { return Script("tls_test_cert.pem"); }

std::unique_ptr<TestServer> TestServer::Ftp(const std::string& root,
                                            const std::vector<std::string>& extra) {
  std::vector<std::string> argv = {kPython, Script("ftp_server.py"), "--root", root};
  // The extra arguments follow --root verbatim and in order.
  argv.insert(argv.end(), extra.begin(), extra.end());
  return std::unique_ptr<TestServer>(new TestServer(argv));
}

std::unique_ptr<TestServer> TestServer::Vsftpd(const std::string& root, const std::string& work) {
  return std::unique_ptr<TestServer>(
      new TestServer({kPython, Script("vsftpd_server.py"), "--root", root, "--work", work}));
}

std::string TestServer::Url(const std::string& scheme, const std::string& path) const {
  return scheme + "://" + m_host + ":" + std::to_string(m_port) + path;
}

// Encodes each three bytes as four characters and writes no '=' padding. Empty input gives an
// empty string.
std::string Base64Url(const std::string& bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift : {18, 12, 6, 0}) text += kAlphabet[(v >> shift) & 63];
  }
  // One leftover byte yields two characters and two leftover bytes yield three. For example, "M"
  // (0x4D) gives v = 0x4D0000, indices 19 and 16, so "TQ".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kAlphabet[(v >> 18) & 63];
    text += kAlphabet[(v >> 12) & 63];
    if (rest == 2) text += kAlphabet[(v >> 6) & 63];
  }
  return text;
}

std::string MakeTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when set and non-empty; mkdtemp replaces the six X's in place and creates
  // the folder.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvane-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// Only lines that are exactly "CONNECTION OPENED" or "CONNECTION CLOSED" count, and others are
// skipped. Opened, opened, closed, opened gives opened 3 and mostAtOnce 2.
ConnectionCount CountConnections(const std::string& logText) {
  ConnectionCount count;
  int open = 0;
  std::istringstream lines(logText);
  for (std::string line; std::getline(lines, line);) {
    if (line == "CONNECTION OPENED") {
      ++count.opened;
      count.mostAtOnce = std::max(count.mostAtOnce, ++open);
    } else if (line == "CONNECTION CLOSED") {
      --open;
    }
  }
  return count;
}
