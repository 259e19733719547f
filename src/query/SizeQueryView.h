#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "net/TransferCancel.h"
#include "query/FolderTally.h"

class LanguageTable;
struct SizeQueryReport;

// What a size query shows on: the window (or the terminal front end) that holds the
// address, shows the progress and the size, and lends its two buttons. What the query is
// asked with comes apart, as a QueryRequest.
//
// A query thread calls the display operations from its own thread; each must be
// carried out, and visible, before it returns.
class SizeQueryView {
 public:
  virtual ~SizeQueryView() = default;

  virtual std::string ReadAddress() = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void SetSizeText(const std::string& text) = 0;
  // Shows a byte count in the size box, grouped as the user's setting says.
  virtual void ShowFileSize(ByteTotal size) = 0;
  // Disabling goes query button, then paste button; enabling the other way round.
  virtual void SetQueryButtonsEnabled(bool enabled) = 0;
  virtual const LanguageTable& LanguageTexts() const = 0;
  // How far such a walk has come, a few times a second at most. It comes from the walk's
  // threads while they hold the walk, so it must wait for nothing: it may show later, or be
  // passed over for a newer one.
  virtual void ShowWalkProgress(const FolderTally&) {}
  // How the query ended, once its last message and size are shown (not for a refused one).
  virtual void ReportQuery(const SizeQueryReport&) {}

  // The one-query guard: only one query at a time does real work.
  bool TryBeginQuery();
  void EndQuery();

  // Ends a running query's transfer at once, and every later one before it starts;
  // used when the view goes away. Any thread may call it.
  void CancelQuery() { m_cancel.Cancel(); }
  const std::atomic<bool>& CancelFlag() const { return m_cancel.Flag(); }
  // What a query's session listens to for the cancel.
  TransferCancel& Cancellation() { return m_cancel; }

 private:
  std::mutex m_csQuery;
  bool m_bQueryRunning = false;
  TransferCancel m_cancel;
};
