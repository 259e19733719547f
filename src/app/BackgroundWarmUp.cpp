/*
 * Runs at most one task on its own thread, joined on destruction.
 */
#include "app/BackgroundWarmUp.h"

BackgroundWarmUp::~BackgroundWarmUp() {
  if (m_thread.joinable()) m_thread.join();
}

void BackgroundWarmUp::Start(std::function<void()> task) {
  if (m_thread.joinable()) return;
  m_thread = std::thread(std::move(task));
}
