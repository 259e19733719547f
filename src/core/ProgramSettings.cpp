/*
 * Keeps the program's settings in one section of a ProfileStore. Load reads each entry and falls
 * back to the value of a newly made ProgramSettings. The language file is the exception: it falls
 * back to the file chosen for the desktop's message locale. Flags are stored as the integers 1 and
 * 0. Save writes every entry and then commits. SaveWindowPosition writes only the two coordinates
 * through the same WritePosition, so both paths use the same keys.
 */
#include "core/ProgramSettings.h"

#include "core/ProfileStore.h"

namespace {

// Any nonzero integer reads as true, so a stored 2 counts as set; a missing entry gives the
// default as 1 or 0.
bool ReadBool(ProfileStore& store, const char* entry, bool defaultValue) {
  return store.GetProfileInt(ProgramSettings::kSection, entry, defaultValue ? 1 : 0) != 0;
}

void WriteBool(ProfileStore& store, const char* entry, bool value) {
  store.WriteProfileInt(ProgramSettings::kSection, entry, value ? 1 : 0);
}

}  // namespace

void ProgramSettings::Load(ProfileStore& store) {
  // A missing key takes the value a newly made instance holds, so the defaults are written in one
  // place.
  const ProgramSettings defaults;
  TopmostWindow = ReadBool(store, "TopmostWindow", defaults.TopmostWindow);
  WatchClipboard = ReadBool(store, "WatchClipboard", defaults.WatchClipboard);
  AutoAskSize = ReadBool(store, "AutoAskSize", defaults.AutoAskSize);
  GroupDigits = ReadBool(store, "GroupDigits", defaults.GroupDigits);
  SingleInstance = ReadBool(store, "SingleInstance", defaults.SingleInstance);
  SaveWindowPos = ReadBool(store, "SaveWindowPos", defaults.SaveWindowPos);
  xWindowPos = store.GetProfileInt(kSection, "xWindowPos", defaults.xWindowPos);
  yWindowPos = store.GetProfileInt(kSection, "yWindowPos", defaults.yWindowPos);
  // When the key is missing, the fallback comes from the desktop's current message locale, not
  // from `defaults`.
  LanguageFile = store.GetProfileString(kSection, "LanguageFile",
                                       DesktopLanguage::LanguageFileFor(DesktopLanguage::MessagesLocale()));
  AskHttps = ReadBool(store, "AskHttps", defaults.AskHttps);
  AskSizeOtherWays = ReadBool(store, "AskSizeOtherWays", defaults.AskSizeOtherWays);
  AddUpFolders = ReadBool(store, "AddUpFolders", defaults.AddUpFolders);
}

bool ProgramSettings::Save(ProfileStore& store) const {
  WriteBool(store, "TopmostWindow", TopmostWindow);
  WriteBool(store, "WatchClipboard", WatchClipboard);
  WriteBool(store, "AutoAskSize", AutoAskSize);
  WriteBool(store, "GroupDigits", GroupDigits);
  WriteBool(store, "SingleInstance", SingleInstance);
  WriteBool(store, "SaveWindowPos", SaveWindowPos);
  WritePosition(store);
  store.WriteProfileString(kSection, "LanguageFile", LanguageFile);
  WriteBool(store, "AskHttps", AskHttps);
  WriteBool(store, "AskSizeOtherWays", AskSizeOtherWays);
  WriteBool(store, "AddUpFolders", AddUpFolders);
  // Only Commit decides the result; the writes before it report nothing.
  return store.Commit();
}

// Writes and commits just the coordinates; the other settings are not written here.
bool ProgramSettings::SaveWindowPosition(ProfileStore& store) const {
  WritePosition(store);
  return store.Commit();
}

void ProgramSettings::WritePosition(ProfileStore& store) const {
  store.WriteProfileInt(kSection, "xWindowPos", xWindowPos);
  store.WriteProfileInt(kSection, "yWindowPos", yWindowPos);
}
