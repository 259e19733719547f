/*
 * Turns cookies into Netscape cookie-file lines for curl: FromFile splits a file's bytes into
 * lines and keeps the cookie lines, ReadFile first reads a file of at most kLargestFile bytes, and
 * ForHost builds one line from each NAME=VALUE part of an inline value.
 */
#include "net/CookieLines.h"

#include <algorithm>

#include "core/SmallFile.h"
#include "core/TrimBlanks.h"

namespace {

constexpr std::string_view kHttpOnlyMark = "#HttpOnly_";

bool IsCookieLine(std::string_view line) {
  if (line.empty()) return false;
  // A leading '#' marks a comment, except with this mark.
  if (line.front() == '#' && !line.starts_with(kHttpOnlyMark)) return false;
  // Six tabs split the seven fields; more are accepted.
  return std::count(line.begin(), line.end(), '\t') >= 6;
}

}  // namespace

std::vector<std::string> CookieLines::FromFile(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    // With no '\n' left, the rest is the last line, so a final line without a line end is still
    // read.
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (IsCookieLine(line)) lines.emplace_back(line);
  }
  return lines;
}

std::optional<std::string> CookieLines::ReadFile(const std::string& path, std::vector<std::string>& lines) {
  std::string bytes;
  const SmallFileRead read = SmallFile::Read(path, kLargestFile, bytes);
  if (read.status != SmallFileStatus::Read) return SmallFile::Reason(read, kLargestFile);
  lines = FromFile(bytes);
  return std::nullopt;
}

std::vector<std::string> CookieLines::ForHost(std::string_view cookies, std::string_view host) {
  std::vector<std::string> lines;
  if (!FitsALine(cookies) || host.empty()) return lines;
  // Not "tailmatch": the host itself and no other. No expiry: until the run ends.
  const std::string start = std::string(host) + "\tFALSE\t/\tFALSE\t0\t";
  while (!cookies.empty()) {
    const auto end = cookies.find(';');
    const std::string_view part = TrimBlanks(cookies.substr(0, end));
    cookies.remove_prefix(end == std::string_view::npos ? cookies.size() : end + 1);
    const auto equals = part.find('=');
    // The part is trimmed first, so " =v" also counts as having no name.
    if (equals == std::string_view::npos || equals == 0) continue;
    lines.push_back(start + std::string(TrimBlanks(part.substr(0, equals))) + '\t' +
                    std::string(TrimBlanks(part.substr(equals + 1))));
  }
  return lines;
}
