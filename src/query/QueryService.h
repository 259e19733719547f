#pragma once

#include <functional>
#include <memory>

class SizeQueryView;
struct QueryRequest;

// What a window asks of the network code: a size query on a thread of its own. The window
// is handed one: the program's runs the network code in its own process (InProcessQueries),
// a test's may hold each query.
class QueryService {
 public:
  virtual ~QueryService() = default;

  // Runs a query, asked as `request` says, on a thread of its own; the thread keeps the view
  // alive until it ends, then calls `onEnd` (if given) on that thread.
  virtual void StartSizeQuery(std::shared_ptr<SizeQueryView> view, const QueryRequest& request,
                              std::function<void()> onEnd) = 0;
};
