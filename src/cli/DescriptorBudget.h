#pragma once

#include <cstdint>

// How many queries may run at once without running out of file descriptors. A query
// that finds none fails as if the server could not be reached, so the list would give
// an address a verdict that is not the server's: rather than that, fewer run at once
// and the rest wait for their turn.
class DescriptorBudget {
 public:
  // At most what one query holds at a time: the multi handle's wake-up pair, and for
  // FTP in active mode the control connection, the listening socket and the data
  // connection, each socket with the duplicate that lets a cancel shut it down (8);
  // two more for a moment's file (the authority bundle, the resolver's host files).
  static constexpr unsigned kPerQuery = 10;
  // Left over for the process's own: the input file, the terminal, the sanitizers.
  static constexpr unsigned kMargin = 16;

  // Raises the soft descriptor limit as far as `wanted` queries at once need (at most
  // to the hard limit) and tells how many of them fit under it: at least one.
  static unsigned Raise(unsigned wanted);
  // How many of `wanted` queries fit under `limit` descriptors when `inUse` are open.
  static unsigned QueriesWithin(std::uint64_t limit, std::uint64_t inUse, unsigned wanted);
};
