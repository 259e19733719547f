#pragma once

#include <functional>
#include <memory>
#include <string>

#include "query/SizeQueryReport.h"

class SharedTransfers;
class SizeQueryView;
struct QueryRequest;

// An address typed as "www.…" is meant as a web address.
std::string CompleteQueryAddress(const std::string& address);

// One size query, from reading the view's address to its verdict, on the calling thread;
// a query that ran ends by handing the view its report. `transfers`: the multi handle a
// list's queries share, so that each reuses what the others connected (and asks HTTP
// servers with HEAD on those connections first); none for a query alone.
SizeQueryOutcome QuerySizeThread(SizeQueryView& view, const QueryRequest& request,
                                 SharedTransfers* transfers = nullptr);
