#include "settings/SettingsDocument.h"

#include <algorithm>
#include <optional>

#include "settings/SettingsValueText.h"
#include "core/TrimBlanks.h"

namespace {

// The file's lines as its dialect splits them: continuations joined, comments left out.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : m_text(text) {
    if (m_text.starts_with("\xEF\xBB\xBF")) m_text.remove_prefix(3);
  }

  // The next line with its continuations joined and its comment left out.
  bool NextLine(std::string& line) {
    if (m_pos >= m_text.size()) return false;
    line.clear();
    bool quoted = false;
    bool comment = false;
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (IsLineEnd(c)) {
        SkipLineEnd();
        return true;
      }
      ++m_pos;
      if (comment) continue;
      if (c == '\\') {
        if (m_pos < m_text.size() && IsLineEnd(m_text[m_pos])) {
          SkipLineEnd();
          continue;
        }
        // An escaped byte is never a quote, a comment or a continuation.
        line += c;
        if (m_pos < m_text.size()) line += m_text[m_pos++];
        continue;
      }
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        comment = true;
        continue;
      }
      line += c;
    }
    return true;
  }

 private:
  static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

  void SkipLineEnd() {
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

// A name of no more than the longest a name may be, or nothing.
std::optional<std::string_view> UsableName(std::string_view name) {
  if (name.empty() || name.size() > SettingsDocument::kMaxNameBytes) return std::nullopt;
  return name;
}

// A backslash that ends the value escapes nothing and stands for nothing; kept, it would
// carry the line on once the value is written back.
std::string_view WithoutLoneEndingBackslash(std::string_view value) {
  const std::size_t lastOther = value.find_last_not_of('\\');
  if ((value.size() - (lastOther == std::string_view::npos ? 0 : lastOther + 1)) % 2 == 1) value.remove_suffix(1);
  return value;
}

}  // namespace

SettingsDocument SettingsDocument::Parse(std::string_view bytes) {
  SettingsDocument document;
  Group* group = &document.m_topLevel;  // where the next keys go; none after a nameless group
  LineReader reader(bytes);
  for (std::string text; reader.NextLine(text);) {
    const std::string_view line = TrimBlanks(text);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // No ']' leaves the name running to the line's end.
      group = document.GroupOfLine(TrimBlanks(line.substr(1, line.find(']') - 1)));
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !group) continue;  // a line without '=' is no value
    const auto key = UsableName(TrimBlanks(line.substr(0, equals)));
    if (!key) continue;
    group->Set(SettingsValueText::DecodeName(*key), std::string(*key),
               std::string(WithoutLoneEndingBackslash(TrimBlanks(line.substr(equals + 1)))));
  }
  return document;
}

SettingsDocument::Group* SettingsDocument::GroupOfLine(std::string_view rawName) {
  const auto name = UsableName(rawName);
  if (!name) return nullptr;
  if (*name == "General") return &m_topLevel;
  return &GroupNamed(SettingsValueText::DecodeName(*name), std::string(*name));
}

const SettingsDocument::Entry* SettingsDocument::Group::Find(std::string_view key) const {
  const auto found = std::find_if(entries.begin(), entries.end(), [key](const Entry& e) { return e.name == key; });
  return found == entries.end() ? nullptr : &*found;
}

void SettingsDocument::Group::Set(const std::string& key, const std::string& rawKey, const std::string& raw) {
  const auto found = std::find_if(entries.begin(), entries.end(), [&key](const Entry& e) { return e.name == key; });
  if (found != entries.end())
    found->raw = raw;
  else
    entries.push_back({key, rawKey, raw});
}

const SettingsDocument::Group* SettingsDocument::FindGroup(std::string_view name) const {
  const auto found = std::find_if(m_groups.begin(), m_groups.end(), [name](const Group& g) { return g.name == name; });
  return found == m_groups.end() ? nullptr : &*found;
}

SettingsDocument::Group& SettingsDocument::GroupNamed(const std::string& name, const std::string& rawName) {
  const auto found = std::find_if(m_groups.begin(), m_groups.end(), [&name](const Group& g) { return g.name == name; });
  return found != m_groups.end() ? *found : m_groups.emplace_back(Group{name, rawName, {}});
}

const std::string* SettingsDocument::RawValue(std::string_view section, std::string_view key) const {
  const Group* group = FindGroup(section);
  const Entry* entry = group ? group->Find(key) : nullptr;
  return entry ? &entry->raw : nullptr;
}

void SettingsDocument::SetRawValue(const std::string& section, const std::string& key, const std::string& raw) {
  GroupNamed(section, section).Set(key, key, raw);
}

std::string SettingsDocument::Format() const {
  std::string out;
  const auto write = [&out](const std::string& rawName, const Group& group) {
    if (group.entries.empty()) return;
    if (!out.empty()) out += '\n';
    out += "[" + rawName + "]\n";
    for (const Entry& entry : group.entries) out += entry.rawName + "=" + entry.raw + "\n";
  };
  write("General", m_topLevel);
  for (const Group& group : m_groups) write(group.rawName, group);
  return out;
}
