#pragma once

#include "query/SizeQueryReport.h"

class FolderWalk;
class SharedTransfers;
class SizeQueryView;
struct QueryRequest;

// The size query that adds folders up: an address that names a folder (an FTP folder, or
// an http(s) address ending in "/" whose answer is an HTML index page) is walked by `walk`
// and its total shown as a size; any other address is asked exactly as QuerySizeThread
// asks it, on `transfers` (none for a query alone). The view gets the report, with the
// folder's tally where there was one.
SizeQueryOutcome QueryAddingUpFolders(SizeQueryView& view, const QueryRequest& request, FolderWalk& walk,
                                      SharedTransfers* transfers = nullptr);
