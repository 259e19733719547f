#pragma once

#include <QCoreApplication>
#include <QVariant>

#include <filesystem>

#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"
#include "localisation/CLocalizedApp.h"
#include "query/InProcessQueries.h"

// What the program's start hands its windows, made once for the widget tests: the test
// program's application object and its texts, the settings in the tests' own folder, and
// the real network code in this process.
class TestServices {
 public:
  static TestServices& Get() {
    static TestServices services;
    return services;
  }

  CLocalizedApp& App() { return *static_cast<CLocalizedApp*>(QCoreApplication::instance()); }
  LocalizedTexts& Texts() { return App().Texts(); }
  LanguageTable& Languages() { return Texts().Table(); }
  ProfileStore& Profile() { return m_profile; }
  QueryService& Queries() { return m_queries; }
  // The settings file as the next start finds it, read and written through the program's
  // own store, which keeps no cache: a test sees exactly what is on disk.
  static void ClearStoredSettings() { std::filesystem::remove(SettingsFile::ProgramFilePath()); }
  static bool StoreSetting(const char* entry, const QVariant& value) {
    SettingsFile file = SettingsFile::ForProgram();
    file.WriteProfileString(ProgramSettings::kSection, entry, value.toString().toStdString());
    return file.Commit();
  }
  // Nothing (an invalid QVariant) when the file holds no such entry.
  static QVariant StoredSetting(const char* entry) {
    SettingsFile file = SettingsFile::ForProgram();
    const std::string value = file.GetProfileString(ProgramSettings::kSection, entry, "a");
    if (value == "a" && file.GetProfileString(ProgramSettings::kSection, entry, "b") == "b") return {};
    return QString::fromStdString(value);
  }

  // Reads the file anew: tests change it behind the store's back.
  void LoadSettings() {
    m_profile = SettingsFile::ForProgram();
    Settings.Load(m_profile);
  }

  ProgramSettings Settings;

 private:
  TestServices() { LoadSettings(); }

  SettingsFile m_profile = SettingsFile::ForProgram();
  InProcessQueries m_queries;
};
