#include "cli/WalkProgressView.h"

#include "cli/ProgressLine.h"

void WalkProgressView::WalkProgress(const FolderTally& soFar) {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_drawn < kRedrawEvery) return;
  m_drawn = now;
  m_line.ShowWalk(soFar.files, soFar.bytes);
}

void WalkProgressView::WalkEnded() { m_line.Hide(); }
