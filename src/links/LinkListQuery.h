#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "query/QueryRequest.h"
#include "query/SizeQueryReport.h"

class LanguageTable;
class ListQueries;

// The links window's list, asked as quorvane-size asks one (ListQueries) off the UI thread.
// Answers come back to the UI thread in batches, at most a few times a second, so that ten
// thousand of them never hold it up. Ending it (or its end) cancels every transfer at once.
class LinkListQuery : public QObject {
  Q_OBJECT
 public:
  struct Answer {
    std::size_t index;  // in the list as given
    SizeQueryReport report;
  };
  struct Batch {
    std::vector<Answer> answers;
    bool finished = false;                     // the last answer is in this batch
    std::optional<std::string> downloadFolder;  // once, with the first batch that has it
    std::optional<std::uint64_t> freeBytes;
  };
  using Receiver = std::function<void(Batch)>;

  static constexpr int kBatchIntervalMs = 200;

  // Starts asking at once; `receive` is called on the UI thread.
  LinkListQuery(std::vector<std::string> addresses, const QueryRequest& request, const LanguageTable& texts,
                Receiver receive, QObject* parent = nullptr);
  ~LinkListQuery() override;

 protected:
  // A worker's answers wait in the batch.
  void customEvent(QEvent* event) override;

 private:
  void Feed(std::vector<std::string> addresses);
  // On a worker thread: one more answer for the next batch.
  bool Take(const SizeQueryReport& report);
  // On the UI thread: a batch is due (the first after a quiet spell goes at once).
  void BatchDue();
  void HandOver();

  const Receiver m_receive;
  std::unique_ptr<ListQueries> m_queries;
  std::thread m_feeder;
  QTimer m_batchTimer;

  std::mutex m_lock;  // guards what follows
  Batch m_pending;
  std::size_t m_answered = 0;
  std::size_t m_count = 0;
  bool m_batchAnnounced = false;  // the UI thread has been told of answers not yet handed over
};
