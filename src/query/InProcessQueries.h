#pragma once

#include "query/QueryService.h"

// The network code linked into the process itself: each query on a thread of its own, asked
// as the window's user chose (WindowSizeQuery).
class InProcessQueries final : public QueryService {
 public:
  void StartSizeQuery(std::shared_ptr<SizeQueryView> view, const QueryRequest& request,
                      std::function<void()> onEnd) override;
};
