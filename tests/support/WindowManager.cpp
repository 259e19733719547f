/*
 * Starts openbox on the test's X display and waits until it claims the screen, failing with
 * openbox's stderr otherwise; the destructor stops it.
 */
#include "WindowManager.h"

#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

WindowManager::WindowManager(const XvfbDisplay& display)
    : m_openbox({"openbox", "--sm-disable"}, {"DISPLAY=" + display.Name()}) {
  // A manager announces itself on the root window once it manages the screen.
  for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
    if (display.Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 5s).out.find("window id") != std::string::npos)
      return;
    // An openbox that has already exited can never announce itself, so the wait ends early instead
    // of running out.
    if (!m_openbox.IsRunning()) break;
    std::this_thread::sleep_for(50ms);
  }
  m_openbox.Terminate();
  m_openbox.Finish(5s);
  throw std::runtime_error("openbox did not take the screen over: " + m_openbox.Stderr());
}

WindowManager::~WindowManager() {
  m_openbox.Terminate();
  m_openbox.Finish(5s);
}
