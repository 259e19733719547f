#include "app/WindowPlatform.h"

#include <wayland-client-core.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// Opens the display as Qt would, and closes it again: a server that is named but gone, or
// refuses us, would make Qt abort.
bool XDisplayOpens() {
  if (!Named("DISPLAY")) return false;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool opened = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return opened;
}

bool WaylandDisplayOpens() {
  if (!Named("WAYLAND_DISPLAY")) return false;
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return false;
  wl_display_disconnect(display);
  return true;
}

// Whether one of Qt's platforms (QT_QPA_PLATFORM may list several, separated by ';') can
// start. Platforms with no display to open (offscreen, vnc, …) are Qt's to judge.
bool PlatformCanStart(std::string_view platform) {
  const std::string_view name = platform.substr(0, platform.find(':'));
  if (name == "xcb") return XDisplayOpens();
  if (name.starts_with("wayland")) return WaylandDisplayOpens();
  return true;
}

}  // namespace

bool ChooseWindowPlatform() {
  if (const char* chosen = std::getenv("QT_QPA_PLATFORM"); chosen && *chosen) {
    std::string_view rest = chosen;
    for (;;) {
      const std::size_t end = rest.find(';');
      if (PlatformCanStart(rest.substr(0, end))) return true;
      if (end == std::string_view::npos) return false;
      rest.remove_prefix(end + 1);
    }
  }
  if (XDisplayOpens()) return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
  if (WaylandDisplayOpens()) return setenv("QT_QPA_PLATFORM", "wayland", 1) == 0;
  return false;
}
