#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "RealWindow.h"
#include "TestServers.h"
#include "XvfbDisplay.h"

using namespace std::chrono_literals;

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// A new user opens the settings with the keyboard, switches to English, unticks "group digits",
// and the next size shows ungrouped, with every value in the settings file.
TEST(SettingsE2E, ANewUserSwitchesToEnglishAndUngroupedSizes) {
  XvfbDisplay display;
  auto server = TestServer::Http();
  RealWindow window(display, {}, "LanguageFile=<main>");
  const std::string id = window.WindowId();
  ASSERT_FALSE(id.empty()) << window.Diagnosis();

  // URL box, size box, check box, query, paste, then the settings button; Enter presses it.
  window.Keys(id, {"alt+u", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
  const std::string settings = window.WindowId("^Настройки$");
  ASSERT_FALSE(settings.empty()) << window.Diagnosis();
  // The first box has the focus; the third groups digits; the list follows the nine boxes.
  window.Keys(settings, {"Tab", "Tab", "space", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Down", "Return"});

  // Each value is written as it is stored, one after another: wait for all of them.
  const std::string stored = window.Home() + "/config/Marrowby/Quorvane.conf";
  const std::vector<std::string> values = {"LanguageFile=QVN_eng.lng", "GroupDigits=0", "WatchClipboard=1",
                                           "AutoAskSize=1", "SingleInstance=1", "SaveWindowPos=1",
                                           "TopmostWindow=1", "xWindowPos=", "yWindowPos=", "AskHttps=0",
                                           "AskSizeOtherWays=0", "AddUpFolders=0", "CookieFile=",
                                           "AskEveryLink=0"};
  auto missing = [&] {
    const std::string text = FileText(stored);
    std::string absent;
    for (const std::string& value : values)
      if (text.find(value) == std::string::npos) absent += value + " ";
    return absent;
  };
  for (int attempt = 0; attempt < 50 && !missing().empty(); ++attempt) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(missing(), "") << "in\n" << FileText(stored);

  const std::string address = server->Url("http", "/file/5000000000");
  window.Keys(id, {"alt+u", "ctrl+a"});
  display.Run({"xdotool", "type", "--delay", "1", address});
  display.Run({"xdotool", "key", "Return"});
  const std::string size = window.WaitForSizeText(id, "5000000000");
  EXPECT_EQ(size, "5000000000");

  // The settings now speak English too.
  window.Keys(id, {"alt+u", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
  const std::string english = window.WindowId("^Settings$");
  EXPECT_FALSE(english.empty()) << window.Diagnosis();
  if (!english.empty()) window.Keys(english, {"Escape"});
}

// A first start follows the desktop's language: with nothing stored, a Russian desktop gets the
// built-in texts (the settings dialog is titled in Russian), any other the default English file.
// A stored language file always wins. Reading the settings writes nothing: the window's close
// stores its place only, as before.
TEST(SettingsE2E, AFirstStartFollowsTheDesktopsLanguage) {
  XvfbDisplay display;
  // A Russian desktop has its locale installed; this machine may not, and without it the C
  // library falls back to ASCII and Qt hands the X server titles xdotool cannot match. So the
  // locale is compiled into a private folder (LOCPATH).
  const std::string locales = MakeTempFolder();
  const auto compiled = ChildProcess::Run({"localedef", "-i", "ru_RU", "-f", "UTF-8", locales + "/ru_RU.UTF-8"});
  ASSERT_EQ(compiled.exitStatus, 0) << compiled.err;
  struct Case {
    const char* locale;
    const char* stored;  // "": nothing stored
    const char* settingsTitle;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", "", "^Настройки$"},
      {"en_US.UTF-8", "", "^Settings$"},
      {"ru_RU.UTF-8", "LanguageFile=QVN_eng.lng", "^Settings$"},
  };
  for (const Case& c : cases) {
    RealWindow window(display, {}, c.stored, QUORVANE_EXE,
                      {"LC_ALL=", "LC_MESSAGES=", "LOCPATH=" + locales, std::string("LANG=") + c.locale});
    const std::string id = window.WindowId();
    ASSERT_FALSE(id.empty()) << c.locale << "\n" << window.Diagnosis();
    window.Keys(id, {"alt+u", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
    const std::string settings = window.WindowId(c.settingsTitle);
    ASSERT_FALSE(settings.empty()) << c.locale << " " << c.stored << "\n" << window.Diagnosis();
    window.Keys(settings, {"Escape"});
    window.Keys(id, {"Escape"});
    EXPECT_EQ(window.Program().Finish(10s), 0) << window.Program().Stderr();
    const std::string written = window.StoredSettings();
    EXPECT_NE(written.find("xWindowPos="), std::string::npos) << written;
    EXPECT_EQ(written.find("LanguageFile=") != std::string::npos, *c.stored != '\0') << c.locale << "\n" << written;
  }
  std::filesystem::remove_all(locales);
}

// Settings that cannot be written are not lost silently: closing the window says on stderr
// which file and why, and the program's status is 1. A file that the window's place would
// push past the 1 MiB a settings file may have stands for any write that fails (a full
// disk, a folder that cannot be written); it fails for root as well.
TEST(SettingsE2E, SettingsThatCannotBeSavedAtClosingAreSaidAndFailTheRun) {
  XvfbDisplay display;
  const std::string head = "[Settings]\nLanguageFile=<main>\nSaveWindowPos=1\n\n[Padding]\nfill=";
  const std::size_t room = (std::size_t{1} << 20) - 8;
  RealWindow window(display, {}, "LanguageFile=<main>\nSaveWindowPos=1\n\n[Padding]\nfill=" +
                                     std::string(room - head.size() - 1, 'p'));
  const std::string file = window.Home() + "/config/Marrowby/Quorvane.conf";
  const std::string before = FileText(file);
  ASSERT_LE(before.size(), std::size_t{1} << 20);
  const std::string id = window.WindowId();
  ASSERT_FALSE(id.empty()) << window.Diagnosis();
  window.Keys(id, {"Escape"});
  EXPECT_EQ(window.Program().Finish(5s), 1);
  EXPECT_NE(window.Program().Stderr().find("quorvane: the settings were not saved: " + file +
                                           ": it would grow beyond 1 MiB"),
            std::string::npos)
      << window.Program().Stderr();
  EXPECT_EQ(FileText(file), before) << "the old file stands";
}

// The language file in use is gone: the start says so, and the settings show another language
// in its place. OK, with the list untouched, stores that language, and the next start opens
// its window without a word about a missing file.
TEST(SettingsE2E, OkAfterTheLanguageFileWentEndsTheMissingFileMessage) {
  XvfbDisplay display;
  std::string left;
  {
    RealWindow window(display, {}, "LanguageFile=gone.lng");
    const std::string box = window.WindowId("^quorvane$");
    ASSERT_FALSE(box.empty()) << window.Diagnosis();
    window.Keys(box, {"Return"});
    const std::string id = window.WindowId();
    ASSERT_FALSE(id.empty()) << window.Diagnosis();
    window.Keys(id, {"alt+u", "Tab", "Tab", "Tab", "Tab", "Tab", "Return"});
    const std::string settings = window.WindowId("^Настройки$");
    ASSERT_FALSE(settings.empty()) << window.Diagnosis();
    window.Keys(settings, {"Return"});
    // The built-in texts come first in the list beside the build's one language file.
    for (int attempt = 0; attempt < 50 && window.StoredSettings().find("LanguageFile=<main>\n") == std::string::npos;
         ++attempt)
      std::this_thread::sleep_for(100ms);
    EXPECT_NE(window.StoredSettings().find("LanguageFile=<main>\n"), std::string::npos) << window.StoredSettings();
    window.Keys(id, {"Escape"});
    EXPECT_EQ(window.Program().Finish(5s), 0) << window.Program().Stderr();
    left = window.StoredSettings();
  }
  ASSERT_EQ(left.rfind("[Settings]\n", 0), 0u) << left;
  RealWindow next(display, {}, left.substr(std::string("[Settings]\n").size()));
  // A missing-file message would hold the window back until someone answered it.
  EXPECT_FALSE(next.WindowId().empty()) << next.Diagnosis();
}
