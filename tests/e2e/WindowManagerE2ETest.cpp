#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "RealWindow.h"
#include "TestServers.h"
#include "WindowManager.h"
#include "XvfbDisplay.h"

using namespace std::chrono_literals;

// The real window on a desktop with a reparenting window manager (openbox), where a window's
// frame and its client area are two places, and where a window can be minimised.

namespace {

std::optional<int> StoredNumber(const std::string& settings, const std::string& name) {
  const std::size_t at = settings.find("\n" + name + "=");
  if (at == std::string::npos) return std::nullopt;
  return std::stoi(settings.substr(at + name.size() + 2));
}

struct Frame {
  int left, top, width, height;
  std::string Place() const { return std::to_string(left) + "," + std::to_string(top); }
};

// The window's outer edges on the screen, frame included: the client area less or plus the
// frame's extents the manager announces (none without a manager).
Frame FrameOf(const XvfbDisplay& display, const std::string& window) {
  const std::string info = display.Run({"xwininfo", "-id", window}).out;
  auto number = [&info](const std::string& label) {
    const std::size_t at = info.find(label);
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + label.size()));
  };
  int left = 0, right = 0, top = 0, bottom = 0;
  const std::string extents = display.Run({"xprop", "-id", window, "_NET_FRAME_EXTENTS"}).out;
  if (const std::size_t at = extents.find(" = "); at != std::string::npos)
    std::sscanf(extents.c_str() + at + 3, "%d, %d, %d, %d", &left, &right, &top, &bottom);
  return {number("Absolute upper-left X:") - left, number("Absolute upper-left Y:") - top,
          number("Width:") + left + right, number("Height:") + top + bottom};
}

std::string WindowState(const XvfbDisplay& display, const std::string& window) {
  const std::string state = display.Run({"xprop", "-id", window, "WM_STATE"}).out;
  const std::size_t at = state.find("window state: ");
  return at == std::string::npos ? state : state.substr(at + 14, state.find('\n', at) - at - 14);
}

// Polls the window's state for up to five seconds, doing `nudge` before each look.
template <typename Nudge>
std::string WaitForState(const XvfbDisplay& display, const std::string& window, const std::string& wanted,
                         Nudge nudge) {
  std::string state;
  for (int attempt = 0; attempt < 50; ++attempt) {
    nudge();
    if ((state = WindowState(display, window)) == wanted) break;
    std::this_thread::sleep_for(100ms);
  }
  return state;
}

}  // namespace

// Start after start, the window comes back exactly where it was left, with a window manager
// (which frames it: the frame's corner is the window's place) and without one.
TEST(WindowManagerE2E, TheWindowComesBackWhereItWasLeft) {
  for (const bool managed : {true, false}) {
    XvfbDisplay display;
    std::unique_ptr<WindowManager> manager;
    if (managed) manager = std::make_unique<WindowManager>(display);
    int x = 302, y = 290;
    for (int start = 1; start <= 3; ++start) {
      RealWindow window(display, {},
                        "LanguageFile=<main>\nxWindowPos=" + std::to_string(x) + "\nyWindowPos=" + std::to_string(y));
      const std::string id = window.WindowId();
      ASSERT_FALSE(id.empty()) << window.Diagnosis();
      std::this_thread::sleep_for(300ms);  // the manager has framed and placed it
      EXPECT_EQ(FrameOf(display, id).Place(), std::to_string(x) + "," + std::to_string(y))
          << (managed ? "with" : "without") << " a window manager, start " << start;
      window.Keys(id, {"Escape"});
      ASSERT_EQ(window.Program().Finish(10s), 0) << window.Program().Stderr();
      const std::string stored = window.StoredSettings();
      EXPECT_EQ(StoredNumber(stored, "xWindowPos"), x) << (managed ? "with" : "without") << ", start " << start;
      EXPECT_EQ(StoredNumber(stored, "yWindowPos"), y) << (managed ? "with" : "without") << ", start " << start;
      x = StoredNumber(stored, "xWindowPos").value_or(-1);
      y = StoredNumber(stored, "yWindowPos").value_or(-1);
    }
  }
}

// A stored place beyond the screen's far corner is pulled back until the frame's far edges,
// title bar and borders included, meet the screen's (1280 x 800), and stays there.
TEST(WindowManagerE2E, APlaceBeyondTheScreenIsPulledBackByTheWholeFrame) {
  XvfbDisplay display;
  WindowManager manager(display);
  std::string settings = "LanguageFile=<main>\nxWindowPos=100000\nyWindowPos=100000";
  for (int start = 1; start <= 2; ++start) {
    RealWindow window(display, {}, settings);
    const std::string id = window.WindowId();
    ASSERT_FALSE(id.empty()) << window.Diagnosis();
    std::string corner;
    for (int attempt = 0; attempt < 30 && corner != "1280,800"; ++attempt) {
      std::this_thread::sleep_for(100ms);
      const Frame frame = FrameOf(display, id);
      corner = std::to_string(frame.left + frame.width) + "," + std::to_string(frame.top + frame.height);
    }
    EXPECT_EQ(corner, "1280,800") << "start " << start;
    window.Keys(id, {"Escape"});
    ASSERT_EQ(window.Program().Finish(10s), 0) << window.Program().Stderr();
    const std::string stored = window.StoredSettings();
    settings = "LanguageFile=<main>\nxWindowPos=" + std::to_string(StoredNumber(stored, "xWindowPos").value_or(-1)) +
               "\nyWindowPos=" + std::to_string(StoredNumber(stored, "yWindowPos").value_or(-1));
  }
}

// A second start's address reaches a minimised window: it is shown again and asks the
// address; when it is not topmost it is also raised and made the active window.
TEST(WindowManagerE2E, AHandOffBringsAMinimisedWindowBack) {
  XvfbDisplay display;
  WindowManager manager(display);
  auto server = TestServer::Http();
  for (const bool topmost : {false, true}) {
    RealWindow window(display, {}, std::string("LanguageFile=<main>\nTopmostWindow=") + (topmost ? "1" : "0"));
    const std::string id = window.WindowId();
    ASSERT_FALSE(id.empty()) << window.Diagnosis();
    // A minimise asked before the manager has taken the window in is lost: wait until it
    // has (it sets WM_STATE), then ask again until the window reads as minimised.
    ASSERT_EQ(WaitForState(display, id, "Normal", [] {}), "Normal");
    ASSERT_EQ(WaitForState(display, id, "Iconic",
                           [&] { display.Run({"xdotool", "windowminimize", "--sync", id}); }),
              "Iconic");

    const auto second = window.StartAgain({server->Url("http", "/file/42")});
    EXPECT_EQ(second.exitStatus, 0) << second.err;
    EXPECT_EQ(WaitForState(display, id, "Normal", [] {}), "Normal") << (topmost ? "topmost" : "not topmost");
    if (!topmost) {
      std::string active;
      for (int attempt = 0; attempt < 50 && active != id; ++attempt) {
        active = display.Run({"xdotool", "getactivewindow"}).out;
        active = active.substr(0, active.find('\n'));
        if (active != id) std::this_thread::sleep_for(100ms);
      }
      EXPECT_EQ(active, id) << "the window was not made the active one";
    }
    EXPECT_EQ(window.WaitForSizeText(id, "42"), "42") << "the handed-over address was not asked";
  }
}
