/*
 * Chooses the language file from the locale the environment sets for messages.
 */
#include "settings/DesktopLanguage.h"

#include <cstdlib>

#include "texts/LanguageTable.h"

std::string DesktopLanguage::MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // A variable that is set but empty is passed over, so LC_ALL="" falls through to LC_MESSAGES.
  for (const char* value : {lcAll, lcMessages, lang})
    if (value && *value) return value;
  return {};
}

std::string DesktopLanguage::MessagesLocale() {
  return MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

std::string DesktopLanguage::LanguageFileFor(std::string_view locale) {
  // A locale name is language[_territory][.codeset][@modifier]; only the language counts.
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  // "ru_RU.UTF-8" cuts to "ru" and gets the built-in texts; "rus" or an empty locale (the whole of
  // it, "") gets kDefaultFile.
  return language == "ru" ? LanguageTable::kBuiltInName : kDefaultFile;
}
