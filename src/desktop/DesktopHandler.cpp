// GIO before any Qt header: Qt's `signals` keyword would break GIO's D-Bus declarations.
#include <gio/gio.h>

#include "desktop/DesktopHandler.h"

#include "desktop/DesktopLog.h"

namespace {

// How GIO says that nothing handles an address: no program for its scheme, and no file
// whose type has one (an address GIO cannot read as a file is "not supported").
bool SaysNoHandler(const GError* error) {
  return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
}

}  // namespace

HandlerLaunch LaunchDefaultHandler(const QByteArray& uri) {
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.constData(), nullptr, &error)) return HandlerLaunch::Launched;
  qCInfo(lcDesktop) << "the desktop's handler did not open the link:" << error->message;
  return SaysNoHandler(error) ? HandlerLaunch::NoHandler : HandlerLaunch::NotStarted;
}

HandlerLaunch LaunchWebPageHandler(const QByteArray& uri) {
  g_autoptr(GAppInfo) handler = g_app_info_get_default_for_type("text/html", FALSE);
  if (!handler) {
    qCInfo(lcDesktop) << "no handler is registered for web pages";
    return HandlerLaunch::NoHandler;
  }
  GList uris = {const_cast<char*>(uri.constData()), nullptr, nullptr};
  g_autoptr(GError) error = nullptr;
  if (g_app_info_launch_uris(handler, &uris, nullptr, &error)) return HandlerLaunch::Launched;
  qCInfo(lcDesktop) << "the handler for web pages could not be started:" << error->message;
  return HandlerLaunch::NotStarted;
}
