#include "query/WindowSizeQuery.h"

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

// The walk's progress, on to the view's status line.
class Narration : public FolderWalkView {
 public:
  explicit Narration(SizeQueryView& view) : m_view(view) {}
  void WalkProgress(const FolderTally& soFar) override { m_view.ShowWalkProgress(soFar); }

 private:
  SizeQueryView& m_view;
};

}  // namespace

SizeQueryOutcome WindowSizeQuery(SizeQueryView& view) {
  if (!view.AddUpFolders()) return QuerySizeThread(view);
  Narration narration(view);
  SharedTransfers transfers(kParallel, kParallelPerHost);
  FolderWalk walk({.connection = view.ConnectionOptions(),
                   .askHttps = view.AskHttps(),
                   .askSizeOtherWays = view.AskSizeOtherWays(),
                   .parallel = kParallel},
                  transfers, view.LanguageTexts(), narration);
  return QueryAddingUpFolders(view, walk);
}
