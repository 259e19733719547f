#pragma once

#include "query/FolderTally.h"

// What a folder walk tells whoever shows it (the terminal's progress line, a window's
// status line).
class FolderWalkView {
 public:
  // How far the walk has come; called from the walk's threads, one call at a time, after a
  // folder read or a file asked, at most once in FolderWalk::kProgressEvery. Keep it short:
  // the walk waits for it.
  virtual void WalkProgress(const FolderTally& soFar) = 0;
  // The walk has ended: no more progress follows.
  virtual void WalkEnded() {}

 protected:
  ~FolderWalkView() = default;
};
