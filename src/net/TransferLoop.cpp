#include "net/TransferLoop.h"

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// A wait is cut at this length, so a deadline is met within it even when nothing happens.
constexpr std::chrono::milliseconds kLongestWait{1000};

}  // namespace

TransferLoop::TransferLoop() : m_multi(curl_multi_init()) {}

TransferLoop::~TransferLoop() { curl_multi_cleanup(m_multi); }

void TransferLoop::Add(CURL* curl, TransferWatch& watch, Finished finished) {
  if (curl_multi_add_handle(m_multi, curl) != CURLM_OK) {
    finished({CURLE_FAILED_INIT, CURL_SOCKET_BAD});
    return;
  }
  m_running.emplace(curl, Running{&watch, std::move(finished)});
}

void TransferLoop::Turn() {
  int running = 0;
  ++m_steps;
  const CURLMcode performed = curl_multi_perform(m_multi, &running);
  ++m_steps;  // what curl does when a transfer is taken out is a step of its own
  if (performed != CURLM_OK) {
    while (!m_running.empty()) Finish(m_running.begin()->first, {CURLE_FAILED_INIT, CURL_SOCKET_BAD});
    return;
  }
  m_endedThisTurn = false;
  CollectFinished();
  m_alsoWaitOn.clear();
  const auto wait = CheckWatches(m_alsoWaitOn);
  // Whoever waited for an end may have the next transfer ready: no wait before it comes.
  if (m_endedThisTurn) return;
  curl_multi_poll(m_multi, m_alsoWaitOn.data(), static_cast<unsigned>(m_alsoWaitOn.size()),
                  static_cast<int>(wait.count()), nullptr);
}

void TransferLoop::CollectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(m_multi, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Ended ended{message->data.result, CURL_SOCKET_BAD};
    // curl tells the connection it keeps only while the handle is in the multi handle.
    if (ended.result == CURLE_OK) curl_easy_getinfo(message->easy_handle, CURLINFO_ACTIVESOCKET, &ended.connection);
    Finish(message->easy_handle, ended);
  }
}

std::chrono::milliseconds TransferLoop::CheckWatches(std::vector<curl_waitfd>& alsoWaitOn) {
  auto wait = kLongestWait;
  const auto now = Clock::now();
  for (auto next = m_running.begin(); next != m_running.end();) {
    CURL* curl = next->first;
    TransferWatch* watch = next->second.watch;
    ++next;
    int descriptor = -1;
    if (const auto reason = watch->ReasonToEnd(descriptor)) {
      Finish(curl, {*reason, CURL_SOCKET_BAD});
      continue;
    }
    if (descriptor >= 0) alsoWaitOn.push_back({descriptor, CURL_WAIT_POLLIN, 0});
    // curl's own timers (connect, stall, accept) cut the wait shorter when they are due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(watch->Deadline() - now);
    wait = std::clamp(left, std::chrono::milliseconds(1), wait);
  }
  return wait;
}

// Takes the transfer out of the multi handle and gives its owner the end.
void TransferLoop::Finish(CURL* curl, const Ended& ended) {
  const auto found = m_running.find(curl);
  if (found == m_running.end()) return;
  const Finished finished = std::move(found->second.finished);
  m_running.erase(found);
  curl_multi_remove_handle(m_multi, curl);
  m_endedThisTurn = true;
  finished(ended);
}
