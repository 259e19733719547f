#include "app/StartupHandOff.h"

#include <cstdio>

#include "core/ProgramLocation.h"
#include "settings/ProgramSettings.h"
#include "handoff/InstanceHandOff.h"

namespace {

// How long a second copy waits for the running one: long enough for a busy
// machine, short enough that a hung copy does not leave starts hanging for good.
constexpr int kHandOffTimeoutMs = 10000;

}  // namespace

std::optional<int> HandOffBeforeTheWindow(ProfileStore& store, const std::optional<std::string>& startAddress) {
  ProgramSettings settings;
  settings.Load(store);
  if (!settings.SingleInstance) return std::nullopt;
  switch (HandOffToRunningCopy(startAddress, kHandOffTimeoutMs)) {
    case HandOffResult::HandedOver:
      return 0;
    case HandOffResult::NoAnswer:
      std::fprintf(stderr, "%s: the running copy did not answer; nothing was handed over.\n", ProgramTitle().c_str());
      return 1;
    case HandOffResult::ClosedUnanswered:
      std::fprintf(stderr,
                   "%s: the running copy closed the connection without an answer each time it was tried for %d s; "
                   "nothing was handed over.\n",
                   ProgramTitle().c_str(), kHandOffTimeoutMs / 1000);
      return 1;
    case HandOffResult::NoRunningCopy:
      break;
  }
  return std::nullopt;
}
