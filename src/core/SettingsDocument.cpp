#include "core/SettingsDocument.h"

#include <ini.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "core/SettingsValueText.h"
#include "core/TrimBlanks.h"

namespace {

// Named by a group line whose name cannot be had (empty, or too long for libinih): its keys
// are nobody's. A control byte, which the names handed to libinih never hold.
constexpr std::string_view kNoGroup = "\x01";

// libinih reads ':' as '=', ';' and '#' as comments, '[' and ']' as a group's edges, and
// cannot carry a NUL; in a name they are escaped as the file's own names are, so the name
// means the same once decoded.
std::string EscapedForInih(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || std::strchr(";:#[]=", c) != nullptr) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Hands libinih the file line by line as the file's own dialect splits it. libinih does the
// structure (groups, keys, the split at '='); it never sees a value, only the number of its
// place in `values`, so a long value never meets libinih's fixed line buffer, and a line
// never reaches it in two pieces. What it would read otherwise (comments, ':' in a key,
// indented lines, which it takes as a value running on) is settled before.
class LineFeeder {
 public:
  explicit LineFeeder(std::string_view text) : m_text(text) {
    if (m_text.starts_with("\xEF\xBB\xBF")) m_text.remove_prefix(3);
  }

  static char* Read(char* buffer, int size, void* self) {
    auto& feeder = *static_cast<LineFeeder*>(self);
    if (size < 8) return nullptr;
    const std::size_t room = static_cast<std::size_t>(size) - 2;  // the line end and the NUL
    std::string line;
    while (feeder.NextLine(line)) {
      const auto handed = feeder.ForInih(line, room);
      if (!handed) continue;
      std::memcpy(buffer, handed->data(), handed->size());
      buffer[handed->size()] = '\n';
      buffer[handed->size() + 1] = '\0';
      return buffer;
    }
    return nullptr;
  }

  const std::string* Value(const char* place) const {
    std::size_t index = 0;
    const char* end = place + std::strlen(place);
    const auto [stop, error] = std::from_chars(place, end, index);
    if (error != std::errc() || stop != end || index >= m_values.size()) return nullptr;
    return &m_values[index];
  }

 private:
  void SkipLineEnd() {
    if (m_text[m_pos] == '\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '\n') ++m_pos;
    ++m_pos;
  }

  static bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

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

  std::optional<std::string> ForInih(std::string_view line, std::size_t room) {
    line = TrimBlanks(line);
    if (line.empty()) return std::nullopt;
    if (line.front() == '[') {
      const std::string name = EscapedForInih(TrimBlanks(line.substr(1, line.find(']') - 1)));
      if (name.empty() || name.size() > SettingsDocument::kMaxNameBytes) return "[" + std::string(kNoGroup) + "]";
      return "[" + name + "]";
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string key = EscapedForInih(TrimBlanks(line.substr(0, equals)));
    if (key.empty() || key.size() > SettingsDocument::kMaxNameBytes) return std::nullopt;
    std::string handed = key + "=" + std::to_string(m_values.size());
    if (handed.size() > room) return std::nullopt;
    std::string_view value = TrimBlanks(line.substr(equals + 1));
    // A backslash that ends the value escapes nothing and stands for nothing; kept, it
    // would carry the line on once the value is written back.
    const std::size_t lastOther = value.find_last_not_of('\\');
    if ((value.size() - (lastOther == std::string_view::npos ? 0 : lastOther + 1)) % 2 == 1) value.remove_suffix(1);
    m_values.emplace_back(value);
    return handed;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
  std::vector<std::string> m_values;  // the values of the lines handed, in order
};

}  // namespace

struct SettingsDocument::Reading {
  SettingsDocument document;
  LineFeeder feeder;
};

int SettingsDocument::TakeValue(void* user, const char* section, const char* name, const char* value) {
  auto& reading = *static_cast<Reading*>(user);
  const std::string* raw = reading.feeder.Value(value);
  const std::string_view group = section;
  if (!raw || group == kNoGroup) return 1;
  Group& target = group.empty() || group == "General" ? reading.document.m_topLevel
                                                      : reading.document.GroupNamed(
                                                            SettingsValueText::DecodeName(group), std::string(group));
  target.Set(SettingsValueText::DecodeName(name), name, *raw);
  return 1;
}

SettingsDocument SettingsDocument::Parse(std::string_view bytes) {
  Reading reading{SettingsDocument(), LineFeeder(bytes)};
  // Lines libinih could not take are left out; the rest still counts.
  ini_parse_stream(&LineFeeder::Read, &reading.feeder, &TakeValue, &reading);
  return std::move(reading.document);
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
