#include <gtest/gtest.h>

#include "settings/DesktopLanguage.h"

// Which variable speaks for the messages, as the C library reads them: LC_ALL over
// LC_MESSAGES over LANG, an empty one counting as unset.
TEST(DesktopLanguage, TheLocaleOfMessagesIsTheFirstVariableSet) {
  struct Case {
    const char *lcAll, *lcMessages, *lang, *expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, ""},
      {nullptr, nullptr, "ru_RU.UTF-8", "ru_RU.UTF-8"},
      {nullptr, "en_GB.UTF-8", "ru_RU.UTF-8", "en_GB.UTF-8"},
      {"ru_RU.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"},
      {"", "", "ru_RU.UTF-8", "ru_RU.UTF-8"},
      {"", nullptr, "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DesktopLanguage::MessagesLocale(c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

// Only the locale's language counts, and only Russian gets the built-in texts.
TEST(DesktopLanguage, ARussianLocaleGetsTheBuiltInTexts) {
  struct Case {
    const char* locale;
    const char* file;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "<main>"}, {"ru", "<main>"},          {"ru_UA.KOI8-U", "<main>"},
      {"ru@euro", "<main>"},     {"ru.UTF-8", "<main>"},    {"rue_UA.UTF-8", "QVN_eng.lng"},
      {"en_US.UTF-8", "QVN_eng.lng"}, {"C.UTF-8", "QVN_eng.lng"}, {"POSIX", "QVN_eng.lng"},
      {"", "QVN_eng.lng"},       {"RU_RU.UTF-8", "QVN_eng.lng"}, {"uk_UA.UTF-8", "QVN_eng.lng"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopLanguage::LanguageFileFor(c.locale), c.file) << c.locale;
}
