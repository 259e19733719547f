#pragma once

#include <functional>
#include <thread>

// Work the window will need on its first clipboard copy, done on a thread of its own once
// the window stands, so that the copy does not wait for it on the UI thread.
class BackgroundWarmUp {
 public:
  BackgroundWarmUp() = default;
  // Waits for the work to end: it touches what its owner owns.
  ~BackgroundWarmUp();
  BackgroundWarmUp(const BackgroundWarmUp&) = delete;
  BackgroundWarmUp& operator=(const BackgroundWarmUp&) = delete;

  // Runs `task` on the thread; once only.
  void Start(std::function<void()> task);

 private:
  std::thread m_thread;
};
