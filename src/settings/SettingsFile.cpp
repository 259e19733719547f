#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "texts/ProductVersion.h"
#include "settings/SettingsValueText.h"
#include "core/SmallFile.h"
#include "core/TrimBlanks.h"
#include "core/UniqueDescriptor.h"

namespace fs = std::filesystem;

namespace {

// The document of the file at `path`, or nothing when the file is not one to read (nor,
// therefore, to write over); `problem` (if given) then says why. An absent file is an empty
// document.
std::optional<SettingsDocument> ReadDocument(const std::string& path, std::string* problem = nullptr) {
  auto fail = [problem](std::string why) {
    if (problem) *problem = std::move(why);
    return std::nullopt;
  };
  if (path.empty()) return fail("no configuration folder is known (neither XDG_CONFIG_HOME nor HOME is set)");
  std::string bytes;
  const SmallFileRead read = SmallFile::Read(path, SettingsFile::kMaxFileBytes, bytes);
  if (read.status == SmallFileStatus::CannotOpen && read.error == ENOENT) return SettingsDocument();
  if (read.status == SmallFileStatus::CannotOpen) return fail(path + ": " + std::strerror(read.error));
  if (read.status != SmallFileStatus::Read)
    return fail(path + ": not a regular file of at most 1 MiB, so it is not written over");
  return SettingsDocument::Parse(bytes);
}

bool WriteAll(int descriptor, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`: whoever reads the
// file meanwhile, or after a failure, finds the old one whole. Returns why it failed, or
// nothing.
std::optional<std::string> ReplaceFile(const std::string& path, const std::string& bytes) {
  std::error_code error;
  fs::path target = path;
  // A settings file that is a link to one kept elsewhere stays there, and stays a link.
  if (fs::is_symlink(target, error)) {
    const fs::path real = fs::weakly_canonical(target, error);
    if (error) return path + ": " + error.message();
    target = real;
  }
  fs::create_directories(target.parent_path(), error);
  if (error) return target.parent_path().string() + ": " + error.message();
  std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) return temporary + ": " + std::strerror(errno);
  int failure = 0;
  {
    const UniqueDescriptor file(descriptor);
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) ::fchmod(file.Get(), old.st_mode & 07777);
    errno = 0;
    if (!WriteAll(file.Get(), bytes) || ::fsync(file.Get()) != 0) failure = errno ? errno : EIO;
  }
  if (!failure && ::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure) {
    ::unlink(temporary.c_str());
    return target.string() + ": " + std::strerror(failure);
  }
  // The rename itself is on the disk only once the folder is.
  if (const UniqueDescriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      folder.IsOpen())
    ::fsync(folder.Get());
  return std::nullopt;
}

// The user's configuration folder; empty when it cannot be told. A relative
// XDG_CONFIG_HOME is ignored, as the XDG base directories ask.
std::string UserConfigFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.config";
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
    return std::string(user->pw_dir) + "/.config";
  return {};
}

}  // namespace

SettingsFile::SettingsFile(std::string path)
    : m_path(std::move(path)), m_document(ReadDocument(m_path).value_or(SettingsDocument())) {}

std::string SettingsFile::ProgramFilePath() {
  const std::string folder = UserConfigFolder();
  return folder.empty() ? folder : folder + "/" + kProductOrganisation + "/Quorvane.conf";
}

SettingsFile SettingsFile::ForProgram() { return SettingsFile(ProgramFilePath()); }

std::optional<std::string> SettingsFile::Value(const std::string& section, const std::string& entry) const {
  const std::string* raw = m_document.RawValue(section, entry);
  return raw ? SettingsValueText::Decode(*raw) : std::nullopt;
}

std::int32_t SettingsFile::GetProfileInt(const std::string& section, const std::string& entry,
                                         std::int32_t defaultValue) {
  const auto value = Value(section, entry);
  return value ? ParseInt32(*value).value_or(defaultValue) : defaultValue;
}

std::string SettingsFile::GetProfileString(const std::string& section, const std::string& entry,
                                           const std::string& defaultValue) {
  return Value(section, entry).value_or(defaultValue);
}

void SettingsFile::WriteProfileInt(const std::string& section, const std::string& entry, std::int32_t value) {
  WriteProfileString(section, entry, std::to_string(value));
}

void SettingsFile::WriteProfileString(const std::string& section, const std::string& entry,
                                      const std::string& value) {
  Written written{section, entry, SettingsValueText::Encode(value)};
  m_document.SetRawValue(written.section, written.entry, written.raw);
  m_written.push_back(std::move(written));
}

bool SettingsFile::Commit() {
  m_problem.clear();
  if (m_written.empty()) return true;
  auto document = ReadDocument(m_path, &m_problem);
  if (!document) return false;
  for (const Written& written : m_written) document->SetRawValue(written.section, written.entry, written.raw);
  const std::string text = document->Format();
  // A file over the bound would read as the defaults.
  if (text.size() > kMaxFileBytes) {
    m_problem = m_path + ": it would grow beyond 1 MiB, so it is not written over";
    return false;
  }
  if (auto problem = ReplaceFile(m_path, text)) {
    m_problem = std::move(*problem);
    return false;
  }
  m_document = std::move(*document);
  m_written.clear();
  return true;
}

std::optional<std::int32_t> SettingsFile::ParseInt32(const std::string& text) {
  const std::string number(TrimBlanks(text));
  if (number.empty()) return std::nullopt;
  errno = 0;
  char* stop = nullptr;
  const long long value = std::strtoll(number.c_str(), &stop, 10);
  if (errno != 0 || stop != number.c_str() + number.size()) return std::nullopt;
  if (value < INT32_MIN || value > static_cast<long long>(UINT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}
