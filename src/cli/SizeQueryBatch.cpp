#include "cli/SizeQueryBatch.h"

#include <iostream>

#include "cli/ListLineFormat.h"
#include "cli/NotAskedLine.h"
#include "cli/ProgressLine.h"
#include "cli/StandardOutput.h"
#include "query/FolderSizeQuery.h"
#include "query/FolderWalk.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryMessages.h"

SizeQueryBatch::SizeQueryBatch(unsigned parallel, unsigned perHost, Format format, const LanguageTable& texts,
                               const QueryRequest& request, ProgressLine& progress)
    : m_parallel(parallel),
      m_format(format),
      m_texts(texts),
      m_walkThreads(parallel),
      m_request(request),
      m_progress(progress),
      m_transfers(parallel, perHost),
      m_views(std::make_unique<std::unique_ptr<QuietQueryView>[]>(parallel)) {}

SizeQueryBatch::~SizeQueryBatch() {
  {
    std::lock_guard lock(m_lock);
    m_ending = true;
  }
  m_jobsChanged.notify_all();
  for (auto& worker : m_workers)
    if (worker.joinable()) worker.join();
}

// Up to twice `parallel` addresses are held; once they are, the reader waits until no more
// than `parallel` are, and then gives a batch at once. So a worker that ends an address
// mostly finds the next one waiting, and threads seldom have to wake each other.
bool SizeQueryBatch::Add(AddressLines::Line line) {
  std::unique_lock lock(m_lock);
  m_linePrinted.wait(lock, [this] { return m_given - m_printed < HeldAtMost() || m_outputLost; });
  if (m_outputLost) return false;
  m_jobs.push_back({m_given++, std::move(line)});
  // A new worker only when no idle one is left for the job, up to `parallel` of them.
  if (m_jobs.size() > m_idleWorkers && m_workers.size() < m_parallel)
    StartWorker();
  else
    m_jobsChanged.notify_one();
  ShowProgress();
  return true;
}

bool SizeQueryBatch::Finish() {
  std::unique_lock lock(m_lock);
  m_linePrinted.wait(lock, [this] { return m_printed == m_given || m_outputLost; });
  if (m_outputLost) return false;
  if (m_format.total) WriteLine(m_format.json ? m_total.JsonLine() : m_total.TsvLine(m_format.human));
  m_progress.Hide();
  return m_total.AllHaveSizes();
}

void SizeQueryBatch::Interrupt() {
  // The output is taken first, so that no line is cut and none follows; but a line being
  // written to an output that does not drain must not hold the end up: 50 ms at most.
  bool locked = false;
  for (int tries = 0; tries < 50 && !(locked = m_lock.try_lock()); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  CancelEveryQuery();
  if (locked) m_progress.Hide();
}

// A view's cancel holds for every later query of its worker too; the connections end at
// once, so that nothing inside curl goes on waiting for a server.
void SizeQueryBatch::CancelEveryQuery() {
  for (unsigned i = 0, made = m_viewCount.load(std::memory_order_acquire); i < made; ++i) m_views[i]->CancelQuery();
  m_transfers.EndEverything();
}

void SizeQueryBatch::StartWorker() {
  const unsigned index = m_viewCount.load(std::memory_order_relaxed);
  m_views[index] = std::make_unique<QuietQueryView>(m_texts);
  m_viewCount.store(index + 1, std::memory_order_release);
  m_workers.emplace_back([this, view = m_views[index].get()] { Work(*view); });
}

void SizeQueryBatch::Work(QuietQueryView& view) {
  std::unique_lock lock(m_lock);
  while (true) {
    ++m_idleWorkers;
    m_jobsChanged.wait(lock, [this] { return !m_jobs.empty() || m_ending; });
    --m_idleWorkers;
    if (m_jobs.empty()) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    lock.unlock();
    SizeQueryReport report = Ask(view, job.line);
    lock.lock();
    if (m_outputLost) continue;
    ++m_asked;
    if (!report.size) ++m_withoutSize;
    m_answered.emplace(job.number, Answer{std::move(job.line.address), std::move(report)});
    PrintReadyLines();
    ShowProgress();
  }
}

SizeQueryReport SizeQueryBatch::Ask(QuietQueryView& view, const AddressLines::Line& line) {
  if (line.overlong) {
    // Too long to be taken for an address: the verdict of one that cannot be parsed.
    SizeQueryReport report;
    report.outcome = SizeQueryOutcome::BadAddress;
    report.verdict = SizeQueryMessages::kBadAddress;
    report.verdictText = SizeQueryMessages::Text(m_texts, SizeQueryMessages::kBadAddress);
    return report;
  }
  view.Expect(line.address);
  if (m_request.addUpFolders) {
    FolderWalk walk(m_request, m_transfers, m_texts, view, &m_walkThreads);
    QueryAddingUpFolders(view, m_request, walk, &m_transfers);
  } else {
    QuerySizeThread(view, m_request, &m_transfers);
  }
  return view.Report();
}

void SizeQueryBatch::PrintReadyLines() {
  for (auto next = m_answered.find(m_printed); next != m_answered.end() && !m_outputLost;
       next = m_answered.find(m_printed)) {
    const Answer& answer = next->second;
    if (answer.report.outcome == SizeQueryOutcome::OtherService && m_format.tellNotAsked) TellNotAsked(answer.address);
    WriteLine(m_format.json ? JsonLine(answer.address, answer.report)
                            : TsvLine(answer.address, answer.report, m_format.human));
    m_total.Add(answer.report);
    m_answered.erase(next);
    ++m_printed;
  }
  if (m_given - m_printed <= m_parallel) m_linePrinted.notify_all();
}

// A whole line at once, flushed at once: a reader of a pipe gets it now, and an end
// of the process in between never leaves half of one. An output that takes no more
// lines ends the list: what is still asked or waits would be answered for nobody.
void SizeQueryBatch::WriteLine(const std::string& line) {
  m_progress.Hide();
  if (StandardOutput::Write(line + '\n')) {
    m_progress.Restore();
    return;
  }
  LoseOutput();
}

void SizeQueryBatch::ReaderGone() {
  std::lock_guard lock(m_lock);
  LoseOutput();
}

void SizeQueryBatch::LoseOutput() {
  m_outputLost = true;
  m_jobs.clear();
  CancelEveryQuery();
  m_jobsChanged.notify_all();
  m_linePrinted.notify_all();
}

void SizeQueryBatch::TellNotAsked(const std::string& address) {
  m_progress.Hide();
  std::cerr << NotAskedLine(address) << std::flush;
  m_progress.Restore();
}

void SizeQueryBatch::ShowProgress() { m_progress.Show(m_asked, m_given, m_withoutSize); }
