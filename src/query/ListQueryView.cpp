#include "query/ListQueryView.h"

#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"

SizeQueryReport ListQueryView::Ask(const std::string& address) {
  m_address = address;
  m_report = {};
  if (m_choices.recursive) {
    FolderWalk walk({m_choices.connection, m_choices.askHttps, m_choices.askSizeOtherWays, m_choices.maxFiles,
                     m_choices.parallel},
                    m_transfers, m_texts, *this);
    QueryAddingUpFolders(*this, walk);
  } else {
    QuerySizeThread(*this);
  }
  return m_report;
}
