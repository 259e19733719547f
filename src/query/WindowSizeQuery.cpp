/*
 * Runs the query a window starts, on a copy of the request that has the login files taken first.
 * Without addUpFolders it is the single query. With it, a folder-adding query runs over a walk
 * that shares one set of transfers, and its progress goes to the view.
 */
#include "query/WindowSizeQuery.h"

#include "net/SharedTransfers.h"
#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/FolderWalkView.h"
#include "query/LoginFiles.h"
#include "query/QueryRequest.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryView.h"

namespace {

// The walk's progress, on to the view's status line.
class Narration : public FolderWalkView {
 public:
  explicit Narration(SizeQueryView& view) : m_view(view) {}
  // The view's default ShowWalkProgress does nothing, so a view that does not override it shows no
  // progress.
  void WalkProgress(const FolderTally& soFar) override { m_view.ShowWalkProgress(soFar); }

 private:
  SizeQueryView& m_view;
};

}  // namespace

SizeQueryOutcome WindowSizeQuery(SizeQueryView& view, const QueryRequest& settled) {
  QueryRequest request = settled;
  // This works on a copy, so the caller's settled request is left unchanged.
  request.unreadableFile = LoginFiles::Take(request);
  if (!request.addUpFolders) return QuerySizeThread(view, request);
  Narration narration(view);
  SharedTransfers transfers(request.parallel, request.parallelPerHost);
  // The walk borrows transfers and narration, which are declared first so that they outlive it.
  FolderWalk walk(request, transfers, view.LanguageTexts(), narration);
  return QueryAddingUpFolders(view, request, walk);
}
