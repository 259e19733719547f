#pragma once

#include <cstdint>
#include <string>

#include "settings/DesktopLanguage.h"

class ProfileStore;

// The user's preferences, read once at start-up and written back whole on every change.
struct ProgramSettings {
  static constexpr const char* kSection = "Settings";
  static constexpr std::int32_t kNoPosition = -1;

  bool TopmostWindow = true;
  bool WatchClipboard = true;
  bool AutoAskSize = true;
  bool GroupDigits = true;
  bool SingleInstance = true;
  bool SaveWindowPos = true;
  std::int32_t xWindowPos = kNoPosition;
  std::int32_t yWindowPos = kNoPosition;
  // Absent from the store, the desktop's language decides (DesktopLanguage).
  std::string LanguageFile = DesktopLanguage::kDefaultFile;
  // Ask https addresses like http ones. Off unless the user opts in; a settings file
  // from before this option has no value for it and so keeps it off.
  bool AskHttps = false;
  // When a server does not say a size, ask it once more in another way (a byte range
  // over HTTP, SIZE over FTP). Off unless the user opts in, as AskHttps.
  bool AskSizeOtherWays = false;
  // An address that names a folder gets the total of the files below it rather than the
  // folder verdict. Off unless the user opts in, as AskHttps.
  bool AddUpFolders = false;
  // A copied text with two or more links opens the links window, which sizes them all,
  // rather than being no address. Off unless the user opts in, as AskHttps.
  bool AskEveryLink = false;
  // A Netscape cookie file whose cookies go with the queries to the hosts they are for;
  // empty: none.
  std::string CookieFile;

  // Missing or unreadable values take their defaults; nothing is reported, nothing is
  // written. A missing LanguageFile follows the desktop's language (DesktopLanguage).
  void Load(ProfileStore& store);
  // Writes all values at once; false when the store could not keep them.
  bool Save(ProfileStore& store) const;
  // Writes only the window's place.
  bool SaveWindowPosition(ProfileStore& store) const;
};
