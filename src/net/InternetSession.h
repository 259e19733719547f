#pragma once

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/InternetOptions.h"
#include "net/SocketLedger.h"
#include "net/TransferLoop.h"
#include "net/TransferCancel.h"
#include "net/TransferWatch.h"

class HttpFile;
class HttpPage;
class PageReader;
class FtpConnection;
class SharedTransfers;

// One query's connection to the Internet: a single curl easy handle, driven through a
// multi handle of the session's own, or through the one a list's queries share, so an
// FTP listing runs on the connection that logged in, and a cancel wakes the wait at once.
// Not shared between threads, except that the cancel may come from any thread.
class InternetSession : private TransferCancel::Waiter, private TransferWatch {
 public:
  // `cancel` may be null; when it is cancelled, a transfer in progress ends at once
  // and no later transfer starts. The query deadline starts now. With `shared`, the
  // transfers run on that multi handle and its connections outlive the session.
  InternetSession(InternetOptions options, TransferCancel* cancel, SharedTransfers* shared = nullptr);
  ~InternetSession();
  InternetSession(const InternetSession&) = delete;
  InternetSession& operator=(const InternetSession&) = delete;

  // GET `address` and stop as soon as the final response's headers are in.
  // Throws InternetException when no response arrives.
  std::unique_ptr<HttpFile> OpenURL(const std::string& address);
  // The same GET for the first byte only (Range: bytes=0-0), for a server that tells
  // a file's whole length only in a range answer.
  std::unique_ptr<HttpFile> OpenFirstByte(const std::string& address);
  // HEAD `address`: the final response's headers, and the connection kept for the next
  // request. Throws InternetException when no complete answer arrives.
  std::unique_ptr<HttpFile> OpenHead(const std::string& address);
  // GET `address` with its body, up to HttpPage's bound, into `reader`: a folder's index
  // page. A redirect is not followed: the answer tells where it points.
  // Throws InternetException when no answer's head arrives.
  std::unique_ptr<HttpPage> ReadPage(const std::string& address, PageReader& reader);
  // Whether connections outlive this session's transfers (a list's shared multi handle).
  bool SharesConnections() const { return m_shared != nullptr; }

  // Waits without holding a connection, until `until` at the latest; false when a cancel
  // ended the wait.
  bool PauseUntil(std::chrono::steady_clock::time_point until);
  // When the whole query must have ended.
  std::chrono::steady_clock::time_point Deadline() const override { return m_deadline; }
  // Asks no more of `address`'s server before `until`; in a list, no query does.
  void HoldBackServer(const std::string& address, std::chrono::steady_clock::time_point until);
  // Until when `address`'s server is held back (a time past, when it is not).
  std::chrono::steady_clock::time_point ServerHeldBackUntil(const std::string& address);

  // Connect and log in, in active mode. Empty user name means anonymous.
  // Throws InternetException when the connection or the login fails.
  std::unique_ptr<FtpConnection> GetFtpConnection(const std::string& server,
                                                  const std::string& userName,
                                                  const std::string& password,
                                                  std::uint16_t port);

  // Drops the connection without waiting for any goodbye. Safe to call more than once.
  void Close();

  // Starts a transfer from a clean handle with the options every transfer shares.
  // Throws InternetException once the query's deadline has passed or it was cancelled.
  CURL* PrepareTransfer();
  // Runs the prepared transfer to its end: done, failed, timed out or cancelled, or
  // (CURLE_RECV_ERROR) the FTP control connection closed by the server.
  CURLcode Perform();
  // Perform for an FTP login: the control connection it leaves open is watched from
  // then on, so that the server's close ends a later transfer at once; curl itself
  // reads nothing there before the data connection ends. Once curl closes that
  // connection itself, nothing is watched.
  CURLcode PerformLogin();
  bool IsCancelled() const;

 private:
  std::unique_ptr<HttpFile> OpenHttp(const std::string& address, const char* range, bool headOnly);
  CURLcode Run(bool watchItsConnection);
  // Runs the transfer on the session's own loop.
  CURLcode RunAlone(curl_socket_t& connection);
  void Wake() override;
  std::optional<CURLcode> ReasonToEnd(int& alsoWaitOn) override;
  // Waits while the server of `address` is held back, when the rest ends within the
  // query's deadline.
  void WaitForServer(const std::string& address);
  enum class PeerState { Unwatched, Quiet, Talking, Closed };
  // What the watched control connection shows, without taking a byte from curl.
  PeerState ControlConnectionState(int& pollable);
  static int OnProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  // Whether curl has been blocking the shared loop in this transfer for too long.
  bool HoldsTheSharedLoop();
  // The user's login and cookies, as they apply to a request for `address`.
  void GiveLogins(const std::string& address);
  // The user's cookies to curl's engine for a request to `address`: the cookie file's once
  // for the session (once for a whole list, whose queries share a jar), inline ones for
  // the address's host.
  void GiveCookies(const std::string& address);

  InternetOptions m_options;
  TransferCancel* m_cancel;
  SharedTransfers* m_shared;
  std::chrono::steady_clock::time_point m_deadline;
  CURL* m_curl;
  std::optional<TransferLoop> m_ownLoop;  // when it shares none
  curl_slist* m_headers = nullptr;  // the user's request headers, for every HTTP request
  SocketLedger m_ownSockets;
  SocketLedger& m_sockets;   // where curl's sockets are kept: the session's, or the shared ones
  int m_controlSocket = -1;  // curl's number of the FTP control connection to watch
  std::mutex m_pauseLock;
  std::condition_variable m_pauseWake;  // a cancel ends a pause
  std::chrono::steady_clock::time_point m_heldBack{};  // alone: this query's own hold-back
  // Where the transfer was last seen in the shared loop, to tell a blocking wait (loop thread only).
  std::uint64_t m_loopStep = 0;
  std::chrono::steady_clock::time_point m_loopStepSeen{};
  bool m_heldTheLoop = false;  // the transfer was ended for blocking the shared loop
  bool m_cookieFileGiven = false;
};
