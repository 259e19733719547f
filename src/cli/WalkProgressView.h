#pragma once

#include <chrono>

#include "query/FolderWalkView.h"

class ProgressLine;

// A folder's walk on the terminal: the progress line, redrawn a few times a second at most.
class WalkProgressView : public FolderWalkView {
 public:
  explicit WalkProgressView(ProgressLine& line) : m_line(line) {}

  void WalkProgress(const FolderTally& soFar) override;
  void WalkEnded() override;

 private:
  static constexpr std::chrono::milliseconds kRedrawEvery{100};

  ProgressLine& m_line;
  std::chrono::steady_clock::time_point m_drawn{};
};
