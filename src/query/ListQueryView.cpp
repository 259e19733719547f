/*
 * Asks one address on the calling thread and returns the report the query leaves through
 * ReportQuery, walking and adding up folders when the choices say so.
 */
#include "query/ListQueryView.h"

#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"

SizeQueryReport ListQueryView::Ask(const std::string& address) {
  m_address = address;
  // Cleared first, so a query that never calls ReportQuery returns an empty report rather than the
  // previous address's.
  m_report = {};
  if (m_choices.recursive) {
    FolderWalk walk({.connection = m_choices.connection,
                     .askHttps = m_choices.askHttps,
                     .askSizeOtherWays = m_choices.askSizeOtherWays,
                     .maxFiles = m_choices.maxFiles,
                     .maxFolders = m_choices.maxFolders,
                     .parallel = m_choices.parallel,
                     .sharedThreads = m_choices.walkThreads},
                    m_transfers, m_texts, *this);
    QueryAddingUpFolders(*this, walk);
  } else {
    QuerySizeThread(*this);
  }
  return m_report;
}
