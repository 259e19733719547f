#pragma once

#include <QByteArray>

// The desktop's own programs for a link, found and started by GIO, which reads the desktop
// entries and the user's choices (mimeapps.list) and fills the field codes of a handler's
// `Exec` line as the desktop does everywhere else.
//
// Each call reads desktop entries and may talk to the session bus: never on the UI thread.

enum class HandlerLaunch {
  Launched,
  NoHandler,   // nothing on this desktop is registered for it
  NotStarted,  // a handler is registered, but GIO could not start it
};

// The handler the desktop sets for the address's scheme (a file's: for its type), given `uri`.
HandlerLaunch LaunchDefaultHandler(const QByteArray& uri);

// The handler the desktop sets for web pages (text/html), given `uri`.
HandlerLaunch LaunchWebPageHandler(const QByteArray& uri);
