#pragma once

#include <mutex>

// How many more threads a list's folder walks may start between them: each walk runs on
// its list worker's own thread, and takes more only while the list's budget lasts, so a
// list of many folders keeps to about its --parallel threads, not --parallel for each.
class ThreadBudget {
 public:
  explicit ThreadBudget(unsigned threads) : m_left(threads) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  bool TryTake() {
    std::lock_guard lock(m_lock);
    if (m_left == 0) return false;
    --m_left;
    return true;
  }
  void GiveBack(unsigned threads) {
    std::lock_guard lock(m_lock);
    m_left += threads;
  }

 private:
  std::mutex m_lock;
  unsigned m_left;
};
