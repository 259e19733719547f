/*
 * Counts the descriptors open now, raises the soft RLIMIT_NOFILE toward what the wanted queries
 * need, and turns the resulting limit into how many queries fit. Raise reads the in-use count once
 * and uses that one figure both for the raise and for the count.
 */
#include "cli/DescriptorBudget.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>

namespace {

// What is open now; standard input, output and error when /proc cannot tell.
std::uint64_t DescriptorsInUse() {
  std::error_code error;
  std::uint64_t open = 0;
  for (std::filesystem::directory_iterator entry("/proc/self/fd", error), end; !error && entry != end;
       entry.increment(error))
    ++open;
  // The listing's own descriptor is counted too, and is closed again.
  return error || open == 0 ? 3 : open - 1;
}

std::uint64_t Needed(unsigned queries, std::uint64_t inUse) {
  // Widened to 64 bits before multiplying, so the product cannot wrap in unsigned arithmetic.
  return inUse + DescriptorBudget::kMargin + std::uint64_t{queries} * DescriptorBudget::kPerQuery;
}

}  // namespace

unsigned DescriptorBudget::QueriesWithin(std::uint64_t limit, std::uint64_t inUse, unsigned wanted) {
  const std::uint64_t reserved = inUse + kMargin;
  // With limit 1024 and 5 in use, 21 are reserved and (1024 - 21) / 10 gives 100. A limit at or
  // below the reserve gives 0.
  const std::uint64_t fit = limit > reserved ? (limit - reserved) / kPerQuery : 0;
  // The upper bound max(wanted, 1) keeps clamp's bounds in order when wanted is 0; the lower bound
  // lifts 0 to 1.
  return static_cast<unsigned>(std::clamp<std::uint64_t>(fit, 1, std::max(wanted, 1u)));
}

unsigned DescriptorBudget::Raise(unsigned wanted) {
  const std::uint64_t inUse = DescriptorsInUse();
  rlimit limit{};
  // When the limit cannot be read, 1024 is assumed and nothing is raised.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return QueriesWithin(1024, inUse, wanted);
  const rlim_t needed = static_cast<rlim_t>(Needed(wanted, inUse));
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    rlimit raised = limit;
    // Capped at the hard limit unless that is unlimited.
    raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    // A refused raise keeps the old limit, and the count comes from it.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur == RLIM_INFINITY ? wanted : QueriesWithin(limit.rlim_cur, inUse, wanted);
}
