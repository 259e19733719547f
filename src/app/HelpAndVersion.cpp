#include "app/HelpAndVersion.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "settings/SettingsFile.h"
#include "texts/VersionText.h"

namespace {

std::string Usage() {
  std::string settings = SettingsFile::ProgramFilePath();
  // Without a home folder there is no settings file to name, only where it would be.
  if (settings.empty()) settings = "$XDG_CONFIG_HOME or ~/.config, then Marrowby/Quorvane.conf";
  return "Usage: quorvane [ADDRESS]\n"
         "Opens a window that tells how large the file at ADDRESS (http:// or ftp://) is,\n"
         "without downloading it. A second start hands ADDRESS to the window that runs.\n"
         "ADDRESS is taken exactly as given; only --help and --version are options.\n"
         "\n"
         "Settings: " + settings + "\n"
         "Manual:   man quorvane (from a terminal: quorvane-size ADDRESS, man quorvane-size)\n";
}

// A closed or full standard output is said, as for any program whose answer is lost.
int Print(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "quorvane: write error: %s\n", errno ? std::strerror(errno) : "standard output");
  return 1;
}

}  // namespace

std::optional<int> AnswerHelpOrVersion(const char* argument) {
  if (!argument) return std::nullopt;
  if (std::strcmp(argument, "--help") == 0) return Print(Usage());
  if (std::strcmp(argument, "--version") == 0) return Print("quorvane " + GetVersionText() + "\n");
  return std::nullopt;
}
