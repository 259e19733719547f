#pragma once

#include <curl/curl.h>

#include <array>
#include <condition_variable>
#include <deque>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <mutex>
#include <thread>

#include "net/SocketLedger.h"
#include "net/TransferLoop.h"
#include "net/TransferWatch.h"

// One libcurl multi handle for the transfers of many queries, driven by a thread of its
// own: connections, name lookups and TLS sessions are shared, an idle connection is taken
// again by the next transfer to its server, transfers to one HTTP/2 server share one
// connection, and no server gets more than `maxHostConnections` connections at once.
//
// Each query keeps asking step by step on its own thread; Run hands a prepared transfer
// over and waits for its end.
class SharedTransfers {
 public:
  // `maxTransfers`: how many run at once at most, and so how many connections are kept.
  SharedTransfers(unsigned maxTransfers, unsigned maxHostConnections);
  ~SharedTransfers();
  SharedTransfers(const SharedTransfers&) = delete;
  SharedTransfers& operator=(const SharedTransfers&) = delete;

  using Ended = TransferLoop::Ended;

  // Readies a prepared handle for the shared connections (sockets, TLS sessions).
  void Adopt(CURL* curl);
  // Runs `give` (which fills the adopted handles' shared cookie jar) for the first caller
  // only; the others wait until it is done.
  void GiveCookiesOnce(const std::function<void()>& give);
  // Makes a transfer to a server whose first connection is still being made wait to learn
  // whether that one carries several transfers (HTTP/2, agreed in the TLS handshake) rather
  // than open another. Only for https: a plain http connection never does, and curl learns
  // that only from its first answer, which a slow server would make every transfer wait for.
  static void WaitForMultiplexing(CURL* curl);
  // Runs the prepared transfer to its end: done, failed, or ended by its watch. Blocks.
  Ended Run(CURL* curl, TransferWatch& watch);
  // Makes the loop ask every transfer's watch at once (after a cancel).
  void Wake();
  // Ends every connection at once: the list is over, nothing is to wait on a server.
  void EndEverything();
  SocketLedger& Sockets() { return m_sockets; }
  // How many times the loop has driven curl so far; for curl's callbacks, on the loop's thread.
  std::uint64_t StepsTaken() const { return m_loop->StepsTaken(); }

  // A server that asked to be left alone for a while (Retry-After) gets no transfer from
  // any query before `until`; the queries wait for it without holding a connection.
  void HoldBack(const std::string& server, std::chrono::steady_clock::time_point until);
  std::chrono::steady_clock::time_point HeldBackUntil(const std::string& server);
  // What names one server: scheme, host and port of `address` (empty for no address).
  static std::string ServerOf(const std::string& address);

 private:
  struct Transfer {
    CURL* curl = nullptr;
    TransferWatch* watch = nullptr;
    bool done = false;
    Ended ended;
    std::condition_variable finished;
  };

  void Loop();
  void AdmitSubmitted();
  static void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* self);
  static void UnlockShare(CURL*, curl_lock_data data, void* self);

  SocketLedger m_sockets;
  std::optional<TransferLoop> m_loop;  // ended before the share and the sockets
  CURLSH* m_share;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> m_shareLocks;
  std::once_flag m_cookiesGiven;

  std::mutex m_lock;
  std::deque<Transfer*> m_submitted;
  std::map<std::string, std::chrono::steady_clock::time_point> m_heldBack;  // under m_lock
  bool m_ending = false;
  std::thread m_thread;
};
