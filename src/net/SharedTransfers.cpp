#include "net/SharedTransfers.h"

#include <algorithm>

#include "net/ParsedUrl.h"

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

SharedTransfers::SharedTransfers(unsigned maxTransfers, unsigned maxHostConnections)
    : m_loop(std::in_place), m_share(curl_share_init()) {
  CURLM* multi = m_loop->Multi();
  curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(maxHostConnections));
  // curl's own bound on the connections it keeps follows the handles in the multi handle
  // (four for each), and ours come and go with every transfer: between two of them it
  // would close what the next one is about to take again.
  curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, static_cast<long>(std::max(maxTransfers, maxHostConnections)));
  curl_multi_setopt(multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
  // Handles are prepared on the queries' threads and finished on this one, so the
  // share, which they join and leave there, is guarded.
  curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedTransfers::LockShare);
  curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedTransfers::UnlockShare);
  curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  // One jar for the list: the user's cookie file is given to it once, not once an address.
  curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  m_thread = std::thread([this] { Loop(); });
}

SharedTransfers::~SharedTransfers() {
  {
    std::lock_guard lock(m_lock);
    m_ending = true;
  }
  m_loop->Wake();
  m_thread.join();
  // Sockets are ended first: curl would otherwise say goodbye to an FTP server
  // (QUIT) and wait for its answer, for minutes if the server keeps silent.
  m_sockets.ShutDownAll();
  m_loop.reset();
  curl_share_cleanup(m_share);
  m_sockets.CloseAll();
}

void SharedTransfers::LockShare(CURL*, curl_lock_data data, curl_lock_access, void* self) {
  static_cast<SharedTransfers*>(self)->m_shareLocks.at(data).lock();
}

void SharedTransfers::UnlockShare(CURL*, curl_lock_data data, void* self) {
  static_cast<SharedTransfers*>(self)->m_shareLocks.at(data).unlock();
}

void SharedTransfers::Adopt(CURL* curl) {
  m_sockets.Serve(curl);
  curl_easy_setopt(curl, CURLOPT_SHARE, m_share);
}

void SharedTransfers::GiveCookiesOnce(const std::function<void()>& give) { std::call_once(m_cookiesGiven, give); }

void SharedTransfers::WaitForMultiplexing(CURL* curl) { curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L); }

SharedTransfers::Ended SharedTransfers::Run(CURL* curl, TransferWatch& watch) {
  Transfer transfer;
  transfer.curl = curl;
  transfer.watch = &watch;
  std::unique_lock lock(m_lock);
  if (m_ending) return {CURLE_ABORTED_BY_CALLBACK, CURL_SOCKET_BAD};
  m_submitted.push_back(&transfer);
  lock.unlock();
  m_loop->Wake();
  lock.lock();
  transfer.finished.wait(lock, [&transfer] { return transfer.done; });
  return transfer.ended;
}

void SharedTransfers::Wake() { m_loop->Wake(); }

void SharedTransfers::HoldBack(const std::string& server, Clock::time_point until) {
  std::lock_guard lock(m_lock);
  auto& held = m_heldBack[server];
  held = std::max(held, until);
}

Clock::time_point SharedTransfers::HeldBackUntil(const std::string& server) {
  std::lock_guard lock(m_lock);
  const auto held = m_heldBack.find(server);
  if (held == m_heldBack.end()) return {};
  const auto until = held->second;
  // A hold that has passed is forgotten, so the map keeps only servers still resting.
  if (until <= Clock::now()) m_heldBack.erase(held);
  return until;
}

std::string SharedTransfers::ServerOf(const std::string& address) {
  const auto url = ParsedUrl::Parse(address);
  return url ? url->scheme + "://" + url->server + ":" + std::to_string(url->port) : std::string();
}

void SharedTransfers::EndEverything() {
  m_sockets.ShutDownAll();
  Wake();
}

void SharedTransfers::Loop() {
  while (true) {
    AdmitSubmitted();
    {
      std::lock_guard lock(m_lock);
      if (m_ending && m_submitted.empty() && m_loop->Idle()) return;
    }
    m_loop->Turn();
  }
}

void SharedTransfers::AdmitSubmitted() {
  std::deque<Transfer*> submitted;
  {
    std::lock_guard lock(m_lock);
    submitted.swap(m_submitted);
  }
  for (Transfer* transfer : submitted)
    m_loop->Add(transfer->curl, *transfer->watch, [this, transfer](const Ended& ended) {
      std::lock_guard lock(m_lock);
      transfer->ended = ended;
      transfer->done = true;
      transfer->finished.notify_one();
    });
}
