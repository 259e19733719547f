/*
 * Reads and writes the preferences through one table of keys and member pointers, so a load, a
 * full save and a place-only save all walk the same rows in the same order. std::visit picks the
 * Reader or Writer overload from the member's type. Switches go to the store as 1 or 0, and both
 * saves end with a single Commit.
 */
#include "settings/ProgramSettings.h"

#include <variant>

#include "settings/ProfileStore.h"

namespace {

// Every stored value, once: its key, the member that holds it, and whether it is part of the
// window's place (written alone as the window moves). Rows are written in this order; a
// value's default is the member's own initial value.
struct StoredValue {
  const char* key;
  // A row of a new member type needs matching overloads in both Reader and Writer, or std::visit
  // will not compile.
  std::variant<bool ProgramSettings::*, std::int32_t ProgramSettings::*, std::string ProgramSettings::*> member;
  // Only xWindowPos and yWindowPos set this.
  bool place = false;
};

// A member with no row here is neither loaded nor saved.
const StoredValue kStoredValues[] = {
    {"TopmostWindow", &ProgramSettings::TopmostWindow},
    {"WatchClipboard", &ProgramSettings::WatchClipboard},
    {"AutoAskSize", &ProgramSettings::AutoAskSize},
    {"GroupDigits", &ProgramSettings::GroupDigits},
    {"SingleInstance", &ProgramSettings::SingleInstance},
    {"SaveWindowPos", &ProgramSettings::SaveWindowPos},
    {"xWindowPos", &ProgramSettings::xWindowPos, true},
    {"yWindowPos", &ProgramSettings::yWindowPos, true},
    {"LanguageFile", &ProgramSettings::LanguageFile},
    {"AskHttps", &ProgramSettings::AskHttps},
    {"AskSizeOtherWays", &ProgramSettings::AskSizeOtherWays},
    {"AddUpFolders", &ProgramSettings::AddUpFolders},
    {"CookieFile", &ProgramSettings::CookieFile},
    {"AskEveryLink", &ProgramSettings::AskEveryLink},
};

// A switch is stored as a number: any but 0 is on.
struct Reader {
  ProfileStore& store;
  const char* key;
  ProgramSettings& settings;
  const ProgramSettings& defaults;

  void operator()(bool ProgramSettings::*member) const {
    // The default goes in as 1 or 0, and any stored non-zero number reads as on, so 2 is on too.
    settings.*member = store.GetProfileInt(ProgramSettings::kSection, key, defaults.*member ? 1 : 0) != 0;
  }
  void operator()(std::int32_t ProgramSettings::*member) const {
    settings.*member = store.GetProfileInt(ProgramSettings::kSection, key, defaults.*member);
  }
  void operator()(std::string ProgramSettings::*member) const {
    settings.*member = store.GetProfileString(ProgramSettings::kSection, key, defaults.*member);
  }
};

struct Writer {
  ProfileStore& store;
  const char* key;
  const ProgramSettings& settings;

  void operator()(bool ProgramSettings::*member) const {
    store.WriteProfileInt(ProgramSettings::kSection, key, settings.*member ? 1 : 0);
  }
  void operator()(std::int32_t ProgramSettings::*member) const {
    store.WriteProfileInt(ProgramSettings::kSection, key, settings.*member);
  }
  void operator()(std::string ProgramSettings::*member) const {
    store.WriteProfileString(ProgramSettings::kSection, key, settings.*member);
  }
};

}  // namespace

void ProgramSettings::Load(ProfileStore& store) {
  // A fresh object supplies each member's initial value; only LanguageFile is replaced, by the
  // desktop's choice, so a stored LanguageFile still wins and a missing one follows the desktop.
  ProgramSettings defaults;
  defaults.LanguageFile = DesktopLanguage::LanguageFileFor(DesktopLanguage::MessagesLocale());
  // Every member with a row is overwritten, whether from the store or from its default; members
  // without a row keep their values.
  for (const StoredValue& value : kStoredValues) std::visit(Reader{store, value.key, *this, defaults}, value.member);
}

bool ProgramSettings::Save(ProfileStore& store) const {
  for (const StoredValue& value : kStoredValues) std::visit(Writer{store, value.key, *this}, value.member);
  // All rows are written before the one Commit, and Save returns whatever Commit returns.
  return store.Commit();
}

bool ProgramSettings::SaveWindowPosition(ProfileStore& store) const {
  for (const StoredValue& value : kStoredValues)
    if (value.place) std::visit(Writer{store, value.key, *this}, value.member);
  return store.Commit();
}
