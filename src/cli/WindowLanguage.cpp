#include "cli/WindowLanguage.h"

#include <filesystem>
#include <system_error>

#include "texts/LanguageTable.h"
#include "core/ProgramLocation.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

namespace fs = std::filesystem;

std::string WindowLanguage::WindowFolder() {
  const std::string window = BesideProgram("quorvane");
  std::error_code error;
  // Only a link leads elsewhere: a plain file beside this program shares its folder.
  if (!fs::is_symlink(window, error)) return ProgramFolder();
  const fs::path target = fs::canonical(window, error);
  // A link that leads nowhere leaves the window where it would be; loading then says the
  // file is missing, as the window would.
  return error ? ProgramFolder() : target.parent_path().string();
}

void WindowLanguage::Load(ProfileStore& store, LanguageTable& texts) {
  ProgramSettings settings;
  settings.Load(store);
  texts.SetLanguageFolder(LanguageFolder());
  texts.LoadLanguageFile(settings.LanguageFile, false);
}

void WindowLanguage::Load(LanguageTable& texts) {
  SettingsFile settings = SettingsFile::ForProgram();
  Load(settings, texts);
}
