#pragma once

#include "ChildProcess.h"
#include "XvfbDisplay.h"

// A reparenting window manager (openbox) on a test's X server, as on a desktop: it puts a
// frame with a title bar around each window, places, minimises and activates them.
class WindowManager {
 public:
  // Returns once the manager has taken the screen over.
  explicit WindowManager(const XvfbDisplay& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

 private:
  ChildProcess m_openbox;
};
