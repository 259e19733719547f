#pragma once

#include <string>
#include <string_view>
#include <vector>

// The settings file's groups and keys as they stand, each value in its stored spelling
// (SettingsValueText tells what it means). Read once, changed, and written whole: groups and
// keys the program does not know are kept.
//
// The file's lines end at LF, CR or CR LF; a backslash at a line's end carries it on to the
// next; an unquoted ';' starts a comment that runs to the line's end; a quote never runs past
// a line's end. "[name]" starts a group (blanks around the name dropped; no ']' means the
// name runs to the line's end); "[General]" and the lines before any group are the top level.
// A line without '=' is no value. Keys and group names are trimmed and may be escaped
// (%XX, %UXXXX). A group or key that comes again adds to the first or replaces its value.
class SettingsDocument {
 public:
  static SettingsDocument Parse(std::string_view bytes);

  // The stored spelling of `key` in `section`, or nothing. A top-level key "section/key" is
  // another key: only the group's own keys count.
  const std::string* RawValue(std::string_view section, std::string_view key) const;
  void SetRawValue(const std::string& section, const std::string& key, const std::string& raw);
  // The whole file; comments and blank lines are not kept.
  std::string Format() const;

  // Longest group or key name read. Longer names cannot be the program's; their lines are
  // left out (a longer group's keys with it).
  static constexpr std::size_t kMaxNameBytes = 150;

 private:
  struct Entry {
    std::string name;
    std::string rawName;
    std::string raw;
  };
  struct Group {
    std::string name;
    std::string rawName;
    std::vector<Entry> entries;
    const Entry* Find(std::string_view key) const;
    void Set(const std::string& key, const std::string& rawKey, const std::string& raw);
  };
  const Group* FindGroup(std::string_view name) const;
  Group& GroupNamed(const std::string& name, const std::string& rawName);

  // The group a "[name]" line starts; none for a name that cannot be had.
  Group* GroupOfLine(std::string_view rawName);

  Group m_topLevel;
  std::vector<Group> m_groups;
};
