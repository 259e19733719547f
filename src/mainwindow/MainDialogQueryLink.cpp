#include "mainwindow/MainDialogQueryLink.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include "localisation/LocalizedTexts.h"
#include "mainwindow/QueryDisplay.h"
#include "query/QueryRequest.h"
#include "query/QueryService.h"
#include "query/SizeQueryReport.h"

// Lives on the UI thread as a child of the window; a posted event wakes it to run what
// the query threads have queued.
class MainDialogQueryLink::Waker : public QObject {
 public:
  Waker(MainDialogQueryLink* link, QObject* window) : QObject(window), m_link(link) {}
  void Forget() { m_link = nullptr; }

  // Qt sends the posted wake-up here; the event itself is never read, since it crossed
  // threads through Qt's own queue, where no sanitizer can follow it.
  void customEvent(QEvent*) override {
    if (m_link) m_link->RunPending();
  }

 private:
  MainDialogQueryLink* m_link;  // UI thread only
};

MainDialogQueryLink::MainDialogQueryLink(QueryDisplay* display, QObject* window, const LanguageTable& texts,
                                         QueryService& queries)
    : m_display(display), m_texts(texts), m_queries(queries), m_uiThread(std::this_thread::get_id()), m_waker(new Waker(this, window)) {}

MainDialogQueryLink::~MainDialogQueryLink() = default;

void MainDialogQueryLink::Start(const QueryRequest& request) {
  {
    std::lock_guard lock(m_lock);
    ++m_runningThreads;
  }
  m_queries.StartSizeQuery(shared_from_this(), request, [self = shared_from_this()] { self->QueryEnded(); });
}

void MainDialogQueryLink::QueryEnded() {
  std::lock_guard lock(m_lock);
  --m_runningThreads;
  m_idle.notify_all();
}

void MainDialogQueryLink::Detach() {
  m_display = nullptr;
  CancelQuery();
  std::lock_guard lock(m_lock);
  if (m_waker) {
    m_waker->Forget();
    // A window that outlives this link (a query given up for a newer address) gets rid of it.
    m_waker->deleteLater();
  }
  m_waker = nullptr;
  // Threads waiting on the window are released without it.
  for (const PendingChange& pending : m_pending) *pending.done = true;
  m_pending.clear();
  m_changed.notify_all();
}

bool MainDialogQueryLink::Busy() {
  std::lock_guard lock(m_lock);
  return m_runningThreads > 0;
}

bool MainDialogQueryLink::WaitUntilIdle(std::chrono::milliseconds timeout) {
  // Cut off from the window, the threads need nothing of the UI thread any more.
  std::unique_lock lock(m_lock);
  return m_idle.wait_for(lock, timeout, [this] { return m_runningThreads == 0; });
}

void MainDialogQueryLink::OnWindow(const std::function<void(QueryDisplay&)>& change) {
  if (CancelFlag()) return;
  if (std::this_thread::get_id() == m_uiThread) {
    if (m_display) change(*m_display);
    return;
  }
  bool done = false;
  std::unique_lock lock(m_lock);
  if (!m_waker) return;  // the window has gone
  m_pending.push_back({&change, &done});
  WakeUiThread();
  m_changed.wait(lock, [&done] { return done; });
}

// Posted under the lock, so the waker cannot go away in between.
void MainDialogQueryLink::WakeUiThread() { QCoreApplication::postEvent(m_waker, new QEvent(QEvent::User)); }

void MainDialogQueryLink::ShowWalkProgress(const FolderTally& soFar) {
  if (CancelFlag()) return;
  std::lock_guard lock(m_lock);
  if (!m_waker) return;
  const bool woken = m_walkProgress.has_value();
  m_walkProgress = soFar;
  if (!woken) WakeUiThread();
}

void MainDialogQueryLink::RunPending() {
  std::deque<PendingChange> due;
  std::optional<FolderTally> progress;
  {
    std::lock_guard lock(m_lock);
    due.swap(m_pending);
    progress.swap(m_walkProgress);
  }
  // Progress came before anything a query waits for now: its verdict must not be overwritten.
  if (progress && m_display) m_display->ShowWalkProgress(progress->files, progress->bytes);
  for (const PendingChange& pending : due) {
    if (m_display) (*pending.change)(*m_display);
    std::lock_guard lock(m_lock);
    *pending.done = true;
    m_changed.notify_all();
  }
}

std::string MainDialogQueryLink::ReadAddress() {
  std::string address;
  OnWindow([&address](QueryDisplay& display) { address = display.AddressToAsk().toStdString(); });
  return address;
}

void MainDialogQueryLink::SetStatusText(const std::string& text) {
  OnWindow([&text](QueryDisplay& display) { display.ShowStatus(WidgetText(text)); });
}

void MainDialogQueryLink::SetSizeText(const std::string& text) {
  OnWindow([&text](QueryDisplay& display) { display.ShowSizeText(WidgetText(text)); });
}

void MainDialogQueryLink::ShowFileSize(ByteTotal size) {
  OnWindow([size](QueryDisplay& display) { display.ShowSize(size); });
}

void MainDialogQueryLink::ReportQuery(const SizeQueryReport& report) {
  if (!report.size) return;
  if (!report.folder) return OnWindow([&report](QueryDisplay& display) { display.ShowFileFacts(report.facts); });
  const FolderTally tally = *report.folder;
  OnWindow([&tally](QueryDisplay& display) { display.ShowFolderCounts(tally.files, tally.folders); });
}

void MainDialogQueryLink::SetQueryButtonsEnabled(bool enabled) {
  OnWindow([enabled](QueryDisplay& display) { display.EnableQueryButtons(enabled); });
}
