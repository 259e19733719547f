#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "settings/ProfileStore.h"
#include "settings/ProgramSettings.h"
#include "texts/VersionText.h"
#include "mainwindow/WindowPositionRule.h"

namespace {

// A store in memory: what is written can be read back, and a test can plant raw values.
// It keeps what was committed apart from what is only written.
class MemoryStore : public ProfileStore {
 public:
  std::int32_t GetProfileInt(const std::string& section, const std::string& entry, std::int32_t def) override {
    const auto found = m_ints.find(section + "/" + entry);
    return found == m_ints.end() ? def : found->second;
  }
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& def) override {
    const auto found = m_strings.find(section + "/" + entry);
    return found == m_strings.end() ? def : found->second;
  }
  void WriteProfileInt(const std::string& section, const std::string& entry, std::int32_t value) override {
    m_ints[section + "/" + entry] = value;
    ++m_uncommitted;
  }
  void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override {
    m_strings[section + "/" + entry] = value;
    ++m_uncommitted;
  }
  bool Commit() override {
    ++m_commits;
    m_committed += m_uncommitted;
    m_uncommitted = 0;
    return m_commitWorks;
  }
  std::map<std::string, std::int32_t> m_ints;
  std::map<std::string, std::string> m_strings;
  int m_uncommitted = 0;
  int m_committed = 0;
  int m_commits = 0;
  bool m_commitWorks = true;
};

// The desktop's locale for one test: LC_ALL set (it speaks for every category), restored after.
class DesktopLocale {
 public:
  explicit DesktopLocale(const char* locale) {
    if (const char* before = std::getenv("LC_ALL")) m_before = before;
    setenv("LC_ALL", locale, 1);
  }
  ~DesktopLocale() {
    if (m_before)
      setenv("LC_ALL", m_before->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }

 private:
  std::optional<std::string> m_before;
};

}  // namespace

TEST(ProgramSettings, AnEmptyStoreGivesTheDefaults) {
  const DesktopLocale english("en_US.UTF-8");
  MemoryStore store;
  ProgramSettings settings;
  settings.GroupDigits = false;
  settings.Load(store);
  EXPECT_TRUE(settings.TopmostWindow && settings.WatchClipboard && settings.AutoAskSize && settings.GroupDigits &&
              settings.SingleInstance && settings.SaveWindowPos);
  EXPECT_EQ(settings.xWindowPos, -1);
  EXPECT_EQ(settings.yWindowPos, -1);
  EXPECT_EQ(settings.LanguageFile, "QVN_eng.lng");
  EXPECT_FALSE(settings.AskHttps) << "https is asked only when the user opts in";
  EXPECT_FALSE(settings.AskSizeOtherWays) << "asked other ways only when the user opts in";
  EXPECT_FALSE(settings.AddUpFolders) << "folders added up only when the user opts in";
}

// Nothing stored: a Russian desktop gets the built-in texts, any other the default file, and
// nothing is written by reading. A stored file, even an empty name, always wins.
TEST(ProgramSettings, AMissingLanguageFileFollowsTheDesktop) {
  struct Case {
    const char* locale;
    std::optional<std::string> stored;
    const char* expected;
  };
  const Case cases[] = {
      {"ru_RU.UTF-8", std::nullopt, "<main>"},      {"en_US.UTF-8", std::nullopt, "QVN_eng.lng"},
      {"ru_RU.UTF-8", "QVN_eng.lng", "QVN_eng.lng"}, {"en_US.UTF-8", "<main>", "<main>"},
      {"ru_RU.UTF-8", "", ""},
  };
  for (const Case& c : cases) {
    const DesktopLocale desktop(c.locale);
    MemoryStore store;
    if (c.stored) store.m_strings["Settings/LanguageFile"] = *c.stored;
    ProgramSettings settings;
    settings.Load(store);
    EXPECT_EQ(settings.LanguageFile, c.expected) << c.locale << " " << c.stored.value_or("(none)");
    EXPECT_EQ(store.m_uncommitted + store.m_commits, 0) << "reading writes nothing";
  }
}

TEST(ProgramSettings, RoundTripsAndNormalisesBooleans) {
  MemoryStore store;
  store.m_ints["Settings/TopmostWindow"] = 5;
  store.m_ints["Settings/WatchClipboard"] = 0;
  store.m_ints["Settings/xWindowPos"] = -50;
  store.m_strings["Settings/LanguageFile"] = "";
  ProgramSettings settings;
  settings.Load(store);
  EXPECT_TRUE(settings.TopmostWindow);
  EXPECT_FALSE(settings.WatchClipboard);
  EXPECT_EQ(settings.xWindowPos, -50);
  EXPECT_EQ(settings.LanguageFile, "");

  EXPECT_TRUE(settings.Save(store));
  EXPECT_EQ(store.m_commits, 1) << "the whole file is written once";
  EXPECT_EQ(store.m_committed, 14) << "every value is in that one commit";
  EXPECT_EQ(store.m_uncommitted, 0);
  EXPECT_EQ(store.m_ints["Settings/TopmostWindow"], 1);
  EXPECT_EQ(store.m_ints["Settings/WatchClipboard"], 0);
  EXPECT_EQ(store.m_ints.size(), 12u) << "eight numbers, AskHttps, AskSizeOtherWays, AddUpFolders and AskEveryLink";
  EXPECT_EQ(store.m_ints["Settings/AskEveryLink"], 0) << "a store from before the option gets it off";
  EXPECT_EQ(store.m_ints["Settings/AskHttps"], 0) << "a store from before the option gets it off";
  EXPECT_EQ(store.m_ints["Settings/AskSizeOtherWays"], 0) << "a store from before the option gets it off";
  EXPECT_EQ(store.m_ints["Settings/AddUpFolders"], 0) << "a store from before the option gets it off";
  EXPECT_EQ(store.m_strings["Settings/CookieFile"], "") << "a store from before the option names no cookie file";
  ProgramSettings again;
  again.Load(store);
  EXPECT_EQ(again.xWindowPos, -50);
  EXPECT_EQ(again.yWindowPos, -1);
  EXPECT_FALSE(again.WatchClipboard);
}

TEST(ProgramSettings, SavesReportWhetherTheStoreKeptThem) {
  MemoryStore store;
  store.m_commitWorks = false;
  ProgramSettings settings;
  settings.xWindowPos = 12;
  EXPECT_FALSE(settings.Save(store));
  EXPECT_FALSE(settings.SaveWindowPosition(store));
  store.m_commitWorks = true;
  EXPECT_TRUE(settings.SaveWindowPosition(store));
  EXPECT_EQ(store.m_commits, 3);
  EXPECT_EQ(store.m_ints["Settings/xWindowPos"], 12);
}

TEST(VersionText, FormatsTheProductVersion) {
  struct Case {
    std::optional<VersionNumbers> version;
    const char* text;
  };
  const Case cases[] = {
      {VersionNumbers{2, 0, 0, 0}, "2.0"},   {VersionNumbers{2, 0, 1, 0}, "2.01"},
      {VersionNumbers{2, 0, 0, 3}, "2.003"}, {VersionNumbers{2, 1, 2, 3}, "2.123"},
      {VersionNumbers{10, 20, 0, 0}, "10.20"}, {std::nullopt, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatVersionText(c.version), c.text) << c.text;
  EXPECT_EQ(GetVersionText(), "2.0") << "the program is version 2.0.0.0";
}

TEST(WindowPositionRule, PlacesTheWindowFromTheStoredPosition) {
  struct Case {
    const char* name;
    std::int32_t x, y;
    int left, top;
  };
  // A 300x120 window at (0,0) on a 1024x768 screen.
  const Case cases[] = {
      {"nothing stored", -1, -1, 0, 0},
      {"a plain position", 100, 200, 100, 200},
      {"left edge at the screen width", 1024, 10, 724, 10},
      {"left edge beyond the screen", 5000, 10, 724, 10},
      {"top edge beyond the screen", 10, 768, 10, 648},
      {"partly off to the right stays", 1000, 700, 1000, 700},
      {"beyond the left edge stays", -50, -20, -50, -20},
      {"only x stored", 30, -1, 30, 0},
  };
  for (const auto& c : cases) {
    const auto placed = RestoredWindowPosition(c.x, c.y, {0, 0}, 300, 120, 1024, 768);
    EXPECT_EQ(placed.left, c.left) << c.name;
    EXPECT_EQ(placed.top, c.top) << c.name;
  }
}
