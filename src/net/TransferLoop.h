#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "net/TransferWatch.h"

// The one loop that drives curl's transfers: a multi handle of its own, turned by one thread
// at a time. A query alone turns it until its transfer ends; a list's shared transfers turn
// it on a thread of their own for every query's transfer.
class TransferLoop {
 public:
  struct Ended {
    CURLcode result = CURLE_OK;
    curl_socket_t connection = CURL_SOCKET_BAD;  // the socket the transfer left open, if any
  };
  using Finished = std::function<void(const Ended&)>;

  TransferLoop();
  ~TransferLoop();
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  CURLM* Multi() const { return m_multi; }
  // Starts a prepared transfer; `finished` hears its end on the turning thread, after the
  // handle has left the multi handle.
  void Add(CURL* curl, TransferWatch& watch, Finished finished);
  // One round: curl's work, ended transfers handed back, every watch asked; then a wait for
  // the next event, cut at the nearest deadline and at a second.
  void Turn();
  // Makes a wait of Turn end at once; any thread may call it.
  void Wake() { curl_multi_wakeup(m_multi); }
  bool Idle() const { return m_running.empty(); }
  // How many times curl has been driven so far; for curl's callbacks, on the turning thread.
  std::uint64_t StepsTaken() const { return m_steps; }

 private:
  struct Running {
    TransferWatch* watch;
    Finished finished;
  };

  void CollectFinished();
  // Ends what its watch says must end; gathers the descriptors to wait on as well.
  std::chrono::milliseconds CheckWatches(std::vector<curl_waitfd>& alsoWaitOn);
  void Finish(CURL* curl, const Ended& ended);

  CURLM* m_multi;
  std::map<CURL*, Running> m_running;
  std::vector<curl_waitfd> m_alsoWaitOn;
  std::uint64_t m_steps = 0;
  bool m_endedThisTurn = false;
};
