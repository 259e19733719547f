#include "query/ListQueries.h"

#include <chrono>

#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryMessages.h"

ListQueries::ListQueries(unsigned parallel, unsigned perHost, const LanguageTable& texts, const QueryRequest& request,
                         Deliver deliver, Progress progress)
    : m_parallel(parallel),
      m_texts(texts),
      m_walkThreads(parallel),
      m_request(request),
      m_deliver(std::move(deliver)),
      m_progress(std::move(progress)),
      m_transfers(parallel, perHost),
      m_views(std::make_unique<std::unique_ptr<QuietQueryView>[]>(parallel)) {}

ListQueries::~ListQueries() {
  {
    std::lock_guard lock(m_lock);
    m_ending = true;
  }
  m_jobsChanged.notify_all();
  for (auto& worker : m_workers)
    if (worker.joinable()) worker.join();
}

// Up to twice `parallel` addresses are held; once they are, the giver waits until no more
// than `parallel` are, and then gives a batch at once. So a worker that ends an address
// mostly finds the next one waiting, and threads seldom have to wake each other.
bool ListQueries::Add(std::string address, bool overlong) {
  std::unique_lock lock(m_lock);
  m_answerHanded.wait(lock, [this] { return m_given - m_handed < HeldAtMost() || m_ended; });
  if (m_ended) return false;
  m_jobs.push_back({m_given++, std::move(address), overlong});
  // A new worker only when no idle one is left for the job, up to `parallel` of them.
  if (m_jobs.size() > m_idleWorkers && m_workers.size() < m_parallel)
    StartWorker();
  else
    m_jobsChanged.notify_one();
  ShowProgress();
  return true;
}

bool ListQueries::Finish(const std::function<void()>& atTheEnd) {
  std::unique_lock lock(m_lock);
  m_answerHanded.wait(lock, [this] { return m_handed == m_given || m_ended; });
  if (m_ended) return false;
  if (atTheEnd) atTheEnd();
  return true;
}

bool ListQueries::Interrupt() {
  // The lock is taken first, so that no answer is half handed on and none follows; but an
  // answer being written to an output that does not drain must not hold the end up.
  bool locked = false;
  for (int tries = 0; tries < 50 && !(locked = m_lock.try_lock()); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  CancelEveryQuery();
  return locked;
}

// A view's cancel holds for every later query of its worker too; the connections end at
// once, so that nothing inside curl goes on waiting for a server.
void ListQueries::CancelEveryQuery() {
  for (unsigned i = 0, made = m_viewCount.load(std::memory_order_acquire); i < made; ++i) m_views[i]->CancelQuery();
  m_transfers.EndEverything();
}

void ListQueries::StartWorker() {
  const unsigned index = m_viewCount.load(std::memory_order_relaxed);
  m_views[index] = std::make_unique<QuietQueryView>(m_texts);
  m_viewCount.store(index + 1, std::memory_order_release);
  m_workers.emplace_back([this, view = m_views[index].get()] { Work(*view); });
}

void ListQueries::Work(QuietQueryView& view) {
  std::unique_lock lock(m_lock);
  while (true) {
    ++m_idleWorkers;
    m_jobsChanged.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
    --m_idleWorkers;
    if (m_jobs.empty()) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    lock.unlock();
    SizeQueryReport report = Ask(view, job);
    lock.lock();
    if (m_ended) continue;
    ++m_asked;
    if (!report.size) ++m_withoutSize;
    m_answered.emplace(job.number, Answer{std::move(job.address), std::move(report)});
    HandOnReadyAnswers();
    ShowProgress();
  }
}

SizeQueryReport ListQueries::Ask(QuietQueryView& view, const Job& job) {
  if (job.overlong) {
    // Too long to be taken for an address: the verdict of one that cannot be parsed.
    SizeQueryReport report;
    report.outcome = SizeQueryOutcome::BadAddress;
    report.verdict = SizeQueryMessages::kBadAddress;
    report.verdictText = SizeQueryMessages::Text(m_texts, SizeQueryMessages::kBadAddress);
    return report;
  }
  view.Expect(job.address);
  if (m_request.addUpFolders) {
    FolderWalk walk(m_request, m_transfers, m_texts, view, &m_walkThreads);
    QueryAddingUpFolders(view, m_request, walk, &m_transfers);
  } else {
    QuerySizeThread(view, m_request, &m_transfers);
  }
  return view.Report();
}

void ListQueries::HandOnReadyAnswers() {
  for (auto next = m_answered.find(m_handed); next != m_answered.end() && !m_ended;
       next = m_answered.find(m_handed)) {
    const bool wanted = m_deliver(next->second.address, next->second.report);
    m_answered.erase(next);
    ++m_handed;
    if (!wanted) EndUnderLock();
  }
  if (m_given - m_handed <= m_parallel) m_answerHanded.notify_all();
}

void ListQueries::End() {
  std::lock_guard lock(m_lock);
  EndUnderLock();
}

void ListQueries::EndUnderLock() {
  m_ended = true;
  m_jobs.clear();
  CancelEveryQuery();
  m_jobsChanged.notify_all();
  m_answerHanded.notify_all();
}

void ListQueries::ShowProgress() {
  if (m_progress) m_progress(m_asked, m_given, m_withoutSize);
}
