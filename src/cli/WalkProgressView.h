#pragma once

#include "query/FolderWalkView.h"

class ProgressLine;

// A folder's walk on the terminal: the progress line, redrawn as often as the walk tells.
class WalkProgressView : public FolderWalkView {
 public:
  explicit WalkProgressView(ProgressLine& line) : m_line(line) {}

  void WalkProgress(const FolderTally& soFar) override;
  void WalkEnded() override;

 private:
  ProgressLine& m_line;
};
