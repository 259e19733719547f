#include "net/FtpConnection.h"

#include <curl/curl.h>

#include "core/ReadDigits.h"
#include "core/TrimBlanks.h"
#include "net/InternetException.h"

namespace {

// The server's root as a URL built by curl itself, so IPv6 literals and odd
// host names are written the way curl will read them back.
std::string RootUrl(const std::string& server, std::uint16_t port) {
  CURLU* url = curl_url();
  std::string text;
  char* built = nullptr;
  if (url && curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_HOST, server.c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_PORT, std::to_string(port).c_str(), 0) == CURLUE_OK &&
      curl_url_set(url, CURLUPART_PATH, "/", 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_URL, &built, 0) == CURLUE_OK) {
    text = built;
    curl_free(built);
  }
  curl_url_cleanup(url);
  if (text.empty()) throw InternetException(CURLE_URL_MALFORMAT, "not an FTP server address");
  return text;
}

std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// curl hands an FTP server's replies to the header callback, line by line; the last
// 213 reply is the one to SIZE (TYPE answers 200). A reply line is kept only up to a
// bound, so a server cannot fill the memory with one.
struct SizeReplyReader {
  static constexpr std::size_t kMaxReply = 512;
  std::string sizeReply;
};

std::size_t OnReply(char* data, std::size_t size, std::size_t count, void* reader) {
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  if (line.starts_with("213 ")) static_cast<SizeReplyReader*>(reader)->sizeReply = line.substr(0, SizeReplyReader::kMaxReply);
  return bytes;
}

// A listing, line by line; a line is kept to kMaxLine bytes and skipped beyond.
struct ListingLines {
  static constexpr std::size_t kMaxLine = 8192;
  ListingLines(const std::function<bool(std::string_view)>& onLine, std::size_t maxBytes)
      : onLine(onLine), maxBytes(maxBytes) {}

  const std::function<bool(std::string_view)>& onLine;
  const std::size_t maxBytes;
  std::size_t taken = 0;
  bool capped = false;
  bool overlong = false;  // the current line outgrew kMaxLine: skip to its end
  std::string pending;

  // False ends the transfer: the reader is done, or the listing ran too long.
  bool Take(std::string_view data) {
    for (char c : data) {
      if (++taken > maxBytes) {
        capped = true;
        return false;
      }
      if (c != '\n') {
        if (pending.size() < kMaxLine)
          pending.push_back(c);
        else
          overlong = true;
        continue;
      }
      const bool goesOn = overlong || onLine(pending);
      pending.clear();
      overlong = false;
      if (!goesOn) return false;
    }
    return true;
  }
};

std::size_t OnListing(char* data, std::size_t size, std::size_t count, void* lines) {
  const std::size_t bytes = size * count;
  return static_cast<ListingLines*>(lines)->Take({data, bytes}) ? bytes : 0;
}

}  // namespace

std::unique_ptr<FtpConnection> FtpConnection::Connect(InternetSession& session,
                                                      const std::string& server,
                                                      const std::string& userName,
                                                      const std::string& password,
                                                      std::uint16_t port) {
  std::unique_ptr<FtpConnection> connection(
      new FtpConnection(session, RootUrl(server, port ? port : 21), userName, password));
  // Logging in is a transfer without a body: curl connects, logs in and stops.
  CURL* curl = connection->PrepareCommand();
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
  const CURLcode result = session.PerformLogin();
  if (result != CURLE_OK) throw InternetException(result, curl_easy_strerror(result));
  // A proxy that answered CONNECT carries the control connection; the server cannot
  // reach back through it, so the data connections go out through it too (passive).
  long connectCode = 0;
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  connection->m_tunnelled = connectCode != 0;
  return connection;
}

std::optional<std::uint64_t> FtpConnection::ParseSizeReply(std::string_view reply) {
  if (!reply.starts_with("213 ")) return std::nullopt;
  return ReadDigits(TrimBlanks(reply.substr(4)));
}

// Like the login: a transfer without a body on the server's root, here with the commands
// sent before it, on the connection the session holds.
CURLcode FtpConnection::RunCommands(const std::vector<std::string>& commands, curl_write_callback onReply,
                                    void* replies) {
  curl_slist* list = nullptr;
  for (const std::string& command : commands) {
    curl_slist* longer = curl_slist_append(list, command.c_str());
    if (!longer) {
      curl_slist_free_all(list);
      return CURLE_OUT_OF_MEMORY;
    }
    list = longer;
  }
  CURL* curl = PrepareCommand();
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DiscardBody);
  curl_easy_setopt(curl, CURLOPT_QUOTE, list);
  if (onReply) {
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onReply);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, replies);
  }
  const CURLcode result = m_session.Perform();
  curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(list);
  return result;
}

std::optional<std::uint64_t> FtpConnection::QuerySize(const std::string& path) {
  SizeReplyReader reader;
  if (RunCommands({"TYPE I", "SIZE " + path}, &OnReply, &reader) != CURLE_OK) return std::nullopt;
  return ParseSizeReply(reader.sizeReply);
}

// Every command names its path whole, so the folder the server is left in changes nothing.
bool FtpConnection::EntersFolder(const std::string& path) {
  return RunCommands({"CWD " + path}) != CURLE_QUOTE_ERROR;
}

FtpConnection::Listed FtpConnection::List(const std::string& path, std::size_t maxBytes,
                                          const std::function<bool(std::string_view line)>& onLine) {
  ListingLines lines(onLine, maxBytes);
  const std::string command = "LIST " + path;
  CURL* curl = PrepareCommand();
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, command.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnListing);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &lines);
  Listed listed;
  listed.result = m_session.Perform();
  listed.capped = lines.capped;
  listed.replyCode = ReplySoFar();
  return listed;
}

long FtpConnection::ReplySoFar() const {
  long code = 0;
  if (m_handle) curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

CURL* FtpConnection::PrepareCommand() {
  CURL* curl = m_handle = m_session.PrepareTransfer();
  curl_easy_setopt(curl, CURLOPT_URL, m_rootUrl.c_str());
  // An HTTP proxy from the environment can carry FTP only as a tunnel (CONNECT);
  // without a proxy this changes nothing.
  curl_easy_setopt(curl, CURLOPT_HTTPPROXYTUNNEL, 1L);
  if (!m_tunnelled) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  // Without a user name curl logs in anonymously.
  if (!m_userName.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_userName.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
  }
  return curl;
}
