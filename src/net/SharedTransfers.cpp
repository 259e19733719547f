#include "net/SharedTransfers.h"

#include <algorithm>

#include "net/ParsedUrl.h"

namespace {

using Clock = std::chrono::steady_clock;

// A wait is cut at this length, so a deadline is met within it even when nothing happens.
constexpr std::chrono::milliseconds kLongestWait{1000};

}  // namespace

SharedTransfers::SharedTransfers(unsigned maxTransfers, unsigned maxHostConnections)
    : m_multi(curl_multi_init()), m_share(curl_share_init()) {
  curl_multi_setopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(maxHostConnections));
  // curl's own bound on the connections it keeps follows the handles in the multi handle
  // (four for each), and ours come and go with every transfer: between two of them it
  // would close what the next one is about to take again.
  curl_multi_setopt(m_multi, CURLMOPT_MAXCONNECTS, static_cast<long>(std::max(maxTransfers, maxHostConnections)));
  curl_multi_setopt(m_multi, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
  // Handles are prepared on the queries' threads and finished on this one, so the
  // share, which they join and leave there, is guarded.
  curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &SharedTransfers::LockShare);
  curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &SharedTransfers::UnlockShare);
  curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
  curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  m_loop = std::thread([this] { Loop(); });
}

SharedTransfers::~SharedTransfers() {
  {
    std::lock_guard lock(m_lock);
    m_ending = true;
  }
  curl_multi_wakeup(m_multi);
  m_loop.join();
  // Sockets are ended first: curl would otherwise say goodbye to an FTP server
  // (QUIT) and wait for its answer, for minutes if the server keeps silent.
  m_sockets.ShutDownAll();
  curl_multi_cleanup(m_multi);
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

void SharedTransfers::WaitForMultiplexing(CURL* curl) { curl_easy_setopt(curl, CURLOPT_PIPEWAIT, 1L); }

SharedTransfers::Ended SharedTransfers::Run(CURL* curl, TransferWatch& watch) {
  Transfer transfer;
  transfer.curl = curl;
  transfer.watch = &watch;
  std::unique_lock lock(m_lock);
  if (m_ending) return {CURLE_ABORTED_BY_CALLBACK, CURL_SOCKET_BAD};
  m_submitted.push_back(&transfer);
  lock.unlock();
  curl_multi_wakeup(m_multi);
  lock.lock();
  transfer.finished.wait(lock, [&transfer] { return transfer.done; });
  return transfer.ended;
}

void SharedTransfers::Wake() { curl_multi_wakeup(m_multi); }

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
  std::vector<curl_waitfd> alsoWaitOn;
  while (true) {
    AdmitSubmitted();
    int running = 0;
    ++m_steps;
    curl_multi_perform(m_multi, &running);
    ++m_steps;  // what curl does when a transfer is taken out is a step of its own
    CollectFinished();
    alsoWaitOn.clear();
    const auto wait = CheckWatches(alsoWaitOn);
    {
      std::lock_guard lock(m_lock);
      if (m_ending && m_submitted.empty() && m_running.empty()) return;
    }
    curl_multi_poll(m_multi, alsoWaitOn.data(), static_cast<unsigned>(alsoWaitOn.size()),
                    static_cast<int>(wait.count()), nullptr);
  }
}

void SharedTransfers::AdmitSubmitted() {
  std::deque<Transfer*> submitted;
  {
    std::lock_guard lock(m_lock);
    submitted.swap(m_submitted);
  }
  for (Transfer* transfer : submitted) {
    if (curl_multi_add_handle(m_multi, transfer->curl) != CURLM_OK) {
      m_running.emplace(transfer->curl, transfer);
      Finish(transfer->curl, {CURLE_FAILED_INIT, CURL_SOCKET_BAD});
      continue;
    }
    m_running.emplace(transfer->curl, transfer);
  }
}

void SharedTransfers::CollectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Ended ended{message->data.result, CURL_SOCKET_BAD};
    // curl tells the connection it keeps only while the handle is in the multi handle.
    if (ended.result == CURLE_OK) curl_easy_getinfo(message->easy_handle, CURLINFO_ACTIVESOCKET, &ended.connection);
    Finish(message->easy_handle, ended);
  }
}

std::chrono::milliseconds SharedTransfers::CheckWatches(std::vector<curl_waitfd>& alsoWaitOn) {
  auto wait = kLongestWait;
  const auto now = Clock::now();
  for (auto next = m_running.begin(); next != m_running.end();) {
    const auto [curl, transfer] = *next++;
    int descriptor = -1;
    if (const auto reason = transfer->watch->ReasonToEnd(descriptor)) {
      Finish(curl, {*reason, CURL_SOCKET_BAD});
      continue;
    }
    if (descriptor >= 0) alsoWaitOn.push_back({descriptor, CURL_WAIT_POLLIN, 0});
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer->watch->Deadline() - now);
    wait = std::clamp(left, std::chrono::milliseconds(1), wait);
  }
  return wait;
}

// Takes the transfer out of the multi handle and gives its owner the end.
void SharedTransfers::Finish(CURL* curl, Ended ended) {
  const auto found = m_running.find(curl);
  if (found == m_running.end()) return;
  Transfer* transfer = found->second;
  m_running.erase(found);
  curl_multi_remove_handle(m_multi, curl);
  std::lock_guard lock(m_lock);
  transfer->ended = ended;
  transfer->done = true;
  transfer->finished.notify_one();
}
