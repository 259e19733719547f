#pragma once

#include <optional>
#include <string>

class ProfileStore;

// The first thing a start does, before any of Qt is set up: with SingleInstance on (in
// `settings`, the store the window will use too), `startAddress` goes to the running copy.
// Returns the exit status when this copy is done (handed over: 0; a copy listens but never
// answers: a line on stderr, 1), or nothing when it runs its own window (no copy runs, or the
// running one is closing). Plain C++ and the system.
std::optional<int> HandOffBeforeTheWindow(ProfileStore& settings, const std::optional<std::string>& startAddress);
