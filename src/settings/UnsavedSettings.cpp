/*
 * Prints one stderr line with the program's title and the store's last commit problem, using a
 * fixed reason when the store gives none, and flushes it at once.
 */
#include "settings/UnsavedSettings.h"

#include <cstdio>
#include <string>

#include "settings/ProfileStore.h"
#include "core/ProgramLocation.h"

void SayUnsavedSettings(const ProfileStore& store) {
  std::string problem = store.CommitProblem();
  if (problem.empty()) problem = "the store refused them";
  std::fprintf(stderr, "%s: the settings were not saved: %s\n", ProgramTitle().c_str(), problem.c_str());
  std::fflush(stderr);
}
