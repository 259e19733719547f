#pragma once

#include "query/SizeQueryReport.h"

class SizeQueryView;
struct QueryRequest;

// The query a window starts. With the request's addUpFolders on, an address that names a folder
// is walked and its total shown, the status line telling how far the walk has come; any
// other address, and every address with the option off, is the single query, request for
// request.
SizeQueryOutcome WindowSizeQuery(SizeQueryView& view, const QueryRequest& request);
