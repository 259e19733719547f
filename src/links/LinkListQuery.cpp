#include "links/LinkListQuery.h"

#include <QCoreApplication>
#include <QEvent>

#include "links/DownloadFolder.h"
#include "query/ListQueries.h"

LinkListQuery::LinkListQuery(std::vector<std::string> addresses, const QueryRequest& request,
                             const LanguageTable& texts, Receiver receive, QObject* parent)
    : QObject(parent), m_receive(std::move(receive)), m_count(addresses.size()) {
  m_batchTimer.setSingleShot(true);
  m_batchTimer.setInterval(kBatchIntervalMs);
  connect(&m_batchTimer, &QTimer::timeout, this, &LinkListQuery::HandOver);
  m_queries = std::make_unique<ListQueries>(
      request.parallel, request.parallelPerHost, texts, request,
      [this](const std::string&, const SizeQueryReport& report) { return Take(report); });
  m_feeder = std::thread([this, list = std::move(addresses)]() mutable { Feed(std::move(list)); });
}

LinkListQuery::~LinkListQuery() {
  m_queries->End();
  m_feeder.join();
  // Its workers end here; an answer they still hand on finds the list ended.
  m_queries.reset();
}

void LinkListQuery::Feed(std::vector<std::string> addresses) {
  // Where downloads go and the room there are asked here: a slow file system must not
  // hold the window.
  const std::string folder = DownloadFolder::Path();
  const auto freeBytes = DownloadFolder::FreeBytes(folder);
  {
    std::lock_guard lock(m_lock);
    m_pending.downloadFolder = folder;
    m_pending.freeBytes = freeBytes;
  }
  for (auto& address : addresses)
    if (!m_queries->Add(std::move(address))) return;
  m_queries->Finish();
}

bool LinkListQuery::Take(const SizeQueryReport& report) {
  std::lock_guard lock(m_lock);
  m_pending.answers.push_back({m_answered++, report});
  m_pending.finished = m_answered == m_count;
  if (!m_batchAnnounced) {
    m_batchAnnounced = true;
    // An empty event: all that crosses threads is the batch, under the lock.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  return true;
}

void LinkListQuery::customEvent(QEvent*) { BatchDue(); }

void LinkListQuery::BatchDue() {
  if (!m_batchTimer.isActive()) HandOver();
}

void LinkListQuery::HandOver() {
  Batch batch;
  {
    std::lock_guard lock(m_lock);
    batch = std::move(m_pending);
    m_pending = {};
    m_batchAnnounced = false;
  }
  // Nothing came: the next answer goes at once, and nothing wakes meanwhile.
  if (batch.answers.empty() && !batch.downloadFolder) return;
  // The next batch waits its turn; answers that come meanwhile go with it.
  m_batchTimer.start();
  m_receive(std::move(batch));
}
