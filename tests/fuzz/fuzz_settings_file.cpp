// A settings file is the user's, or anyone's who could write it: whatever it holds, reading it
// must not fail, and writing it back must change nothing it means. Whatever bytes a value
// has, writing it and reading the file gives them back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "settings/SettingsDocument.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsValueText.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

const char* const kEntries[] = {"TopmostWindow", "WatchClipboard", "AutoAskSize",  "GroupDigits",
                                "SingleInstance", "SaveWindowPos", "xWindowPos",   "yWindowPos",
                                "LanguageFile",   "AskHttps",      "AskSizeOtherWays"};

std::optional<std::string> Read(const SettingsDocument& document, const char* entry) {
  const std::string* raw = document.RawValue("Settings", entry);
  return raw ? SettingsValueText::Decode(*raw) : std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The input as a file: read, then saved with one value changed.
  SettingsDocument document = SettingsDocument::Parse(bytes);
  const SettingsDocument reread = SettingsDocument::Parse(document.Format());
  for (const char* entry : kEntries) {
    const auto value = Read(document, entry);
    if (value) SettingsFile::ParseInt32(*value);
    if (Read(reread, entry) != value) Fail("a file written back reads to other values");
  }

  // The input as a value, in that file.
  document.SetRawValue("Settings", "LanguageFile", SettingsValueText::Encode(bytes));
  const SettingsDocument written = SettingsDocument::Parse(document.Format());
  if (Read(written, "LanguageFile") != bytes) Fail("a value written does not read back");
  for (const char* entry : kEntries)
    if (std::string(entry) != "LanguageFile" && Read(written, entry) != Read(reread, entry))
      Fail("writing one value changed another");
  return 0;
}
