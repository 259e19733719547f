#include "query/WindowSizeQuery.h"

#include <chrono>

#include "net/SharedTransfers.h"
#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/FolderWalkView.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryView.h"

namespace {

// A folder is read as quorvane-size reads it by default: 16 folders or files at once, at most
// 6 connections to one server.
constexpr unsigned kParallel = 16;
constexpr unsigned kParallelPerHost = 6;
// The status line changes a few times a second at most: more is a blur nobody can read, and
// each change is a repaint.
constexpr std::chrono::milliseconds kNarrateEvery{250};

// The walk's progress, handed on to the view at most once in kNarrateEvery. The walk calls it
// one call at a time.
class ThrottledNarration : public FolderWalkView {
 public:
  explicit ThrottledNarration(SizeQueryView& view) : m_view(view) {}

  void WalkProgress(const FolderTally& soFar) override {
    const auto now = std::chrono::steady_clock::now();
    if (now - m_told < kNarrateEvery) return;
    m_told = now;
    m_view.ShowWalkProgress(soFar);
  }

 private:
  SizeQueryView& m_view;
  std::chrono::steady_clock::time_point m_told{};
};

}  // namespace

SizeQueryOutcome WindowSizeQuery(SizeQueryView& view) {
  if (!view.AddUpFolders()) return QuerySizeThread(view);
  ThrottledNarration narration(view);
  SharedTransfers transfers(kParallel, kParallelPerHost);
  FolderWalk walk({view.ConnectionOptions(), view.AskHttps(), view.AskSizeOtherWays(), FolderWalk::kDefaultMaxFiles,
                   kParallel},
                  transfers, view.LanguageTexts(), narration);
  return QueryAddingUpFolders(view, walk);
}
