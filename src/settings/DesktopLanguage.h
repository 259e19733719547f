#pragma once

#include <string>
#include <string_view>

// The language file of a user who has stored none: the desktop's language decides. A
// Russian locale gets the built-in texts ("<main>"), any other the default file, so a first
// start speaks the desktop's language and the window and quorvane-size speak the same one.
// A stored LanguageFile always wins over this (ProgramSettings::Load).
struct DesktopLanguage {
  static constexpr const char* kDefaultFile = "QVN_eng.lng";

  // The locale of messages as the C library takes it from the environment: the first of
  // LC_ALL, LC_MESSAGES and LANG that is set and not empty (null: not set).
  static std::string MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang);
  // The same from this process's environment.
  static std::string MessagesLocale();
  // "<main>" for a Russian locale ("ru", "ru_RU.UTF-8", "ru_UA@…"), else kDefaultFile.
  static std::string LanguageFileFor(std::string_view locale);
};
