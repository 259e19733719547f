#include "query/InProcessQueries.h"

#include <curl/curl.h>

#include <mutex>
#include <thread>

#include "query/QueryRequest.h"
#include "query/SizeQueryView.h"
#include "query/WindowSizeQuery.h"

namespace {

// libcurl's global start (TLS among it, and most of what libcurl takes in memory) comes with
// the first query, on that query's thread, so a window that asks nothing never pays for it;
// the address rule's URL parser needs none of it. It is reference-counted and safe to call
// from any thread, and the process's end frees what it holds.
void StartLibcurlOnce() {
  static std::once_flag started;
  std::call_once(started, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

void InProcessQueries::StartSizeQuery(std::shared_ptr<SizeQueryView> view, const QueryRequest& request,
                                      std::function<void()> onEnd) {
  std::thread([view = std::move(view), request, onEnd = std::move(onEnd)] {
    StartLibcurlOnce();
    WindowSizeQuery(*view, request);
    if (onEnd) onEnd();
  }).detach();
}
