#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/ProfileStore.h"
#include "settings/SettingsDocument.h"

// The program's one reader and writer of its settings file, for every program (the window,
// a second start, the terminal front end), so they all read the same values.
//
// Only the file at the path given is read, once, when the store is made: absent, or a
// regular file of at most kMaxFileBytes. Anything else (a FIFO, a device, a folder, a larger
// file, one that cannot be read) means the defaults, and is never written over.
// Values written are held until Commit, which writes the whole file anew beside the old one
// and renames it over it, so a reader never sees half a file.
class SettingsFile final : public ProfileStore {
 public:
  // Eleven values take a few hundred bytes.
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  explicit SettingsFile(std::string path);
  // The program's own file: $XDG_CONFIG_HOME (or ~/.config), then Marrowby/Quorvane.conf,
  // whatever the executable is called.
  static SettingsFile ForProgram();
  static std::string ProgramFilePath();

  std::int32_t GetProfileInt(const std::string& section, const std::string& entry,
                             std::int32_t defaultValue) override;
  std::string GetProfileString(const std::string& section, const std::string& entry,
                               const std::string& defaultValue) override;
  void WriteProfileInt(const std::string& section, const std::string& entry, std::int32_t value) override;
  void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
  // Reads the file again, so that what another program wrote in the meantime is kept, sets
  // the values written since the last commit, and replaces the file. False when the file is
  // not one to write over, is too large with them, or cannot be written; the old file then
  // stands as it was, and the values stay to be committed.
  bool Commit() override;
  std::string CommitProblem() const override { return m_problem; }

  // A stored number as a 32-bit value: blanks around it allowed, "4294967295" is -1 like
  // "-1"; anything else is none.
  static std::optional<std::int32_t> ParseInt32(const std::string& text);

 private:
  struct Written {
    std::string section, entry, raw;
  };

  std::optional<std::string> Value(const std::string& section, const std::string& entry) const;

  std::string m_path;
  SettingsDocument m_document;
  std::vector<Written> m_written;  // since the last commit
  std::string m_problem;           // why the last commit failed
};
