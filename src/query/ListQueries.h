#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/SharedTransfers.h"
#include "query/QueryRequest.h"
#include "query/QuietQueryView.h"
#include "query/ThreadBudget.h"

class LanguageTable;

// Asks a list of addresses side by side and hands each answer on in the order the addresses
// were given, as soon as it and all before it are answered.
//
// Each address is one ordinary size query on one of at most `parallel` worker threads,
// so every rule of a single query (verdicts, timeouts, deadline, proxy, https, receive
// window) holds for each. Their transfers all run on one shared multi handle, which keeps
// connections for the next address of a server and opens at most `perHost` to one.
// An address is held from the moment it is given until its answer is handed on, and at most
// twice `parallel` are held: the addresses waiting to be asked and the answers waiting
// for an earlier slow one stay that few, however long the list.
class ListQueries {
 public:
  // Takes one answer, on a worker thread, one at a time and in order (under the list's
  // lock). False: nothing more is wanted; the list ends as by End().
  using Deliver = std::function<bool(const std::string& address, const SizeQueryReport& report)>;
  // How far the list has come, under the same lock: addresses answered, given, without a size.
  using Progress = std::function<void(std::uint64_t asked, std::uint64_t given, std::uint64_t withoutSize)>;

  ListQueries(unsigned parallel, unsigned perHost, const LanguageTable& texts, const QueryRequest& request,
              Deliver deliver, Progress progress = {});
  ~ListQueries();
  ListQueries(const ListQueries&) = delete;
  ListQueries& operator=(const ListQueries&) = delete;

  // Gives the next address (`overlong`: too long to be one, answered as a bad address); waits
  // while twice `parallel` given ones are not yet handed on. False once the list has ended.
  bool Add(std::string address, bool overlong = false);
  // Waits until every given address is handed on, then runs `atTheEnd` under the list's
  // lock. False when the list ended first.
  bool Finish(const std::function<void()>& atTheEnd = {});
  // Nothing more is asked or handed on, and the transfers under way are cancelled. Any
  // thread may call it, but not from Deliver or Progress.
  void End();
  // For the end of the process from another thread: takes the list's lock (so that no
  // answer is half handed on and none follows; 50 ms at most), then cancels every transfer.
  // Never gives the lock back. True when it got the lock.
  bool Interrupt();

 private:
  struct Job {
    std::uint64_t number;
    std::string address;
    bool overlong;
  };
  struct Answer {
    std::string address;
    SizeQueryReport report;
  };

  unsigned HeldAtMost() const { return 2 * m_parallel; }
  void StartWorker();
  void Work(QuietQueryView& view);
  SizeQueryReport Ask(QuietQueryView& view, const Job& job);
  void HandOnReadyAnswers();
  // Under m_lock.
  void EndUnderLock();
  void CancelEveryQuery();
  void ShowProgress();

  const unsigned m_parallel;
  const LanguageTable& m_texts;
  // Folder walks run on the list's workers and share `parallel` threads more between them.
  ThreadBudget m_walkThreads;
  const QueryRequest m_request;
  const Deliver m_deliver;
  const Progress m_progress;
  SharedTransfers m_transfers;

  std::mutex m_lock;
  std::condition_variable m_jobsChanged;   // workers wait for a job or the end
  std::condition_variable m_answerHanded;  // Add waits for a slot, Finish for the last answer
  std::deque<Job> m_jobs;
  std::map<std::uint64_t, Answer> m_answered;  // answered, waiting for an earlier one
  std::uint64_t m_given = 0;
  std::uint64_t m_handed = 0;
  std::uint64_t m_asked = 0;
  std::uint64_t m_withoutSize = 0;
  unsigned m_idleWorkers = 0;
  bool m_ending = false;
  bool m_ended = false;
  // One view a worker, made under the lock and published through the count, so that the
  // stop thread can cancel them without the lock.
  std::unique_ptr<std::unique_ptr<QuietQueryView>[]> m_views;
  std::atomic<unsigned> m_viewCount{0};
  std::vector<std::thread> m_workers;
};
