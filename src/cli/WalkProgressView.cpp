/*
 * Shows the walk's tally on the progress line and hides it when the walk ends.
 */
#include "cli/WalkProgressView.h"

#include "cli/ProgressLine.h"

void WalkProgressView::WalkProgress(const FolderTally& soFar) { m_line.ShowWalk(soFar.files, soFar.bytes); }

void WalkProgressView::WalkEnded() { m_line.Hide(); }
