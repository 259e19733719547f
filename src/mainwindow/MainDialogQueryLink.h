#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "query/SizeQueryView.h"

class QObject;
class QueryDisplay;
class QueryService;
struct QueryRequest;

// The main window as a size query sees it: what it shows, never what it is asked with
// (the request, settled as the query starts). Query threads hold this link, not the
// window: every change runs on the UI thread while the thread waits, and once the
// window closes the link is cut, so a late query touches nothing that is gone.
//
// A change is handed to the UI thread through our own locked queue; Qt's event only
// wakes the UI thread and carries nothing, so every byte that crosses threads is
// guarded by synchronisation the sanitizers can see.
class MainDialogQueryLink : public SizeQueryView, public std::enable_shared_from_this<MainDialogQueryLink> {
 public:
  // UI thread only, like everything here that says so.
  // `display` is the window's, and `window` the object it lives on, which owns what the link
  // leaves on the UI thread.
  MainDialogQueryLink(QueryDisplay* display, QObject* window, const LanguageTable& texts, QueryService& queries);
  ~MainDialogQueryLink() override;

  // Starts a query thread on this link, asked as `request` says.
  void Start(const QueryRequest& request);
  // Cuts the link and cancels a running transfer. UI thread only.
  void Detach();
  // Whether a query thread started on this link has not yet ended.
  bool Busy();
  // After Detach: waits until the query threads have ended, at most `timeout`.
  // Returns whether none is left.
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

  std::string ReadAddress() override;
  void SetStatusText(const std::string& text) override;
  void SetSizeText(const std::string& text) override;
  void ShowFileSize(ByteTotal size) override;
  void SetQueryButtonsEnabled(bool enabled) override;
  // Waits for nothing: the newest progress is kept and shown when the UI thread comes to it.
  void ShowWalkProgress(const FolderTally& soFar) override;
  // A folder's total tells the window what it was added up from; a file's size what the
  // server said of the file.
  void ReportQuery(const SizeQueryReport& report) override;
  const LanguageTable& LanguageTexts() const override { return m_texts; }

 private:
  struct PendingChange {
    const std::function<void(QueryDisplay&)>* change;  // lives on the waiting thread's stack
    bool* done;                                       // set under m_lock when it has run
  };
  class Waker;

  // Runs `change` on the UI thread against the window, if it is still there, and waits.
  void OnWindow(const std::function<void(QueryDisplay&)>& change);
  // UI thread: carries out the changes the query threads are waiting for.
  void RunPending();
  // Under m_lock: wakes the UI thread to run what waits for it.
  void WakeUiThread();
  void QueryEnded();

  QueryDisplay* m_display;  // read and cleared on the UI thread only
  const LanguageTable& m_texts;
  QueryService& m_queries;
  const std::thread::id m_uiThread;

  std::mutex m_lock;  // guards everything below
  Waker* m_waker;     // null once the window has gone; owned by the window
  std::deque<PendingChange> m_pending;
  std::optional<FolderTally> m_walkProgress;  // not shown yet; a newer one replaces it
  int m_runningThreads = 0;
  std::condition_variable m_changed;  // a pending change has run, or the window has gone
  std::condition_variable m_idle;
};
