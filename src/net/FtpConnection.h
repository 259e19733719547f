#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/InternetSession.h"

// A logged-in FTP control connection, held open in the session's curl handle
// so that later commands run on it without a second login. Data connections are
// active (the server connects to us), except through a proxy's tunnel, where the
// server could not reach us: there they are passive, through the proxy as well.
class FtpConnection {
 public:
  // Throws InternetException when the server cannot be reached or refuses the login.
  static std::unique_ptr<FtpConnection> Connect(InternetSession& session, const std::string& server,
                                                const std::string& userName,
                                                const std::string& password, std::uint16_t port);

  struct Listed {
    CURLcode result = CURLE_OK;  // curl's: a listing stopped by its reader ends as a write error
    bool capped = false;         // stopped past its bound of bytes
    long replyCode = 0;          // the server's last reply (0 when it gave none)
  };
  // Runs "LIST <path>" on this connection and hands `onLine` each line of the listing as it
  // comes, without its line end; `onLine` returns false to stop the listing there. A line
  // counts only once its line end has come, so bytes cut off by a closed data connection
  // never make one; a line over 8 KiB is skipped. Past `maxBytes` the listing is read no
  // further.
  Listed List(const std::string& path, std::size_t maxBytes, const std::function<bool(std::string_view line)>& onLine);
  // The server's latest reply on this connection so far, also while a listing is read.
  long ReplySoFar() const;
  // Asks the server for a file's size on this connection ("TYPE I", then "SIZE path"):
  // the number of a "213 N" reply, else nothing. Throws InternetException only when the
  // connection cannot be used at all (closed, cancelled, past the query's deadline).
  std::optional<std::uint64_t> QuerySize(const std::string& path);
  // Whether the server takes `path` for a folder it can enter ("CWD path"): some list a folder
  // that does not exist as an empty one. True also when the connection fails here: the
  // listing before it was answered, and this cannot tell otherwise.
  bool EntersFolder(const std::string& path);
  // The number of a reply to SIZE: "213 N" with N decimal and within 64 bits.
  static std::optional<std::uint64_t> ParseSizeReply(std::string_view reply);
  // Whether the connection is kept for later queries once this one is done.
  bool OutlivesTheQuery() const { return m_session.SharesConnections(); }
  // Whether the control connection runs through an HTTP proxy's tunnel.
  bool Tunnelled() const { return m_tunnelled; }
  void Close() {}

 private:
  FtpConnection(InternetSession& session, std::string rootUrl, std::string userName,
                std::string password)
      : m_session(session),
        m_rootUrl(std::move(rootUrl)),
        m_userName(std::move(userName)),
        m_password(std::move(password)) {}

  // Prepares the session's handle for a command on this connection.
  CURL* PrepareCommand();
  // Sends `commands` on this connection, each reply line to `onReply` when one is given.
  CURLcode RunCommands(const std::vector<std::string>& commands, curl_write_callback onReply = nullptr,
                       void* replies = nullptr);

  InternetSession& m_session;
  CURL* m_handle = nullptr;  // the session's handle, once a command was prepared on it
  std::string m_rootUrl;
  std::string m_userName;
  std::string m_password;
  bool m_tunnelled = false;
};
