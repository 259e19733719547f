#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/AddressLines.h"
#include "cli/ListTotal.h"
#include "net/SharedTransfers.h"
#include "query/QueryRequest.h"
#include "query/QuietQueryView.h"
#include "query/ThreadBudget.h"

class LanguageTable;
class ProgressLine;

// Asks a list of addresses side by side and prints a line for each on standard output,
// in the order they were given, as soon as it and all before it are answered.
//
// Each address is one ordinary size query on one of at most `parallel` worker threads,
// so every rule of a single query (verdicts, timeouts, deadline, proxy, https, receive
// window) holds for each. Their transfers all run on one shared multi handle, which keeps
// connections for the next address of a server and opens at most `perHost` to one.
// An address is held from the moment it is given until its line is printed, and at most
// twice `parallel` are held: the addresses waiting to be asked and the answers waiting
// for an earlier slow one stay that few, however long the list.
// A line that standard output refuses ends the list there: nothing more is asked or
// written, and the transfers under way are cancelled.
class SizeQueryBatch {
 public:
  struct Format {
    bool json = false;
    bool human = false;  // sizes in binary units
    bool total = false;  // a last line with the sum
    bool tellNotAsked = true;  // a line on standard error for each address not asked
  };

  SizeQueryBatch(unsigned parallel, unsigned perHost, Format format, const LanguageTable& texts,
                 const QueryRequest& request, ProgressLine& progress);
  ~SizeQueryBatch();
  SizeQueryBatch(const SizeQueryBatch&) = delete;
  SizeQueryBatch& operator=(const SizeQueryBatch&) = delete;

  // Gives the next address; waits while HeldAtMost() given ones are not yet printed.
  // False once the output is lost: the list has ended, give no more.
  bool Add(AddressLines::Line line);
  // Waits until every given address is printed, then prints the total if asked for.
  // True when every address got a size (and the output took every line).
  bool Finish();
  // For the end of the process from another thread: takes the output (so that no line is
  // cut and none follows; 50 ms at most), then cancels every transfer. Never gives it back.
  void Interrupt();
  // Standard output's reader has gone: nothing more is asked or written, as when a line
  // met the same, and the run goes on to its end. Any thread may call it.
  void ReaderGone();

 private:
  struct Job {
    std::uint64_t number;
    AddressLines::Line line;
  };
  struct Answer {
    std::string address;
    SizeQueryReport report;
  };

  unsigned HeldAtMost() const { return 2 * m_parallel; }
  void StartWorker();
  void Work(QuietQueryView& view);
  // One address, with every rule of a single query; with the request's addUpFolders, a
  // folder's files added up, its walk taking extra threads only from the list's budget.
  SizeQueryReport Ask(QuietQueryView& view, const AddressLines::Line& line);
  void PrintReadyLines();
  void WriteLine(const std::string& line);
  // Under m_lock: the output takes no more; the list ends.
  void LoseOutput();
  void TellNotAsked(const std::string& address);
  void CancelEveryQuery();
  void ShowProgress();

  const unsigned m_parallel;
  const Format m_format;
  const LanguageTable& m_texts;
  // Folder walks (-r) run on the list's workers and share `parallel` threads more between them.
  ThreadBudget m_walkThreads;
  const QueryRequest m_request;
  ProgressLine& m_progress;
  SharedTransfers m_transfers;

  std::mutex m_lock;
  std::condition_variable m_jobsChanged;  // workers wait for a job or the end
  std::condition_variable m_linePrinted;  // Add waits for a slot, Finish for the last line
  std::deque<Job> m_jobs;
  std::map<std::uint64_t, Answer> m_answered;  // answered, waiting for an earlier one
  std::uint64_t m_given = 0;
  std::uint64_t m_printed = 0;
  std::uint64_t m_asked = 0;
  std::uint64_t m_withoutSize = 0;
  unsigned m_idleWorkers = 0;
  bool m_ending = false;
  bool m_outputLost = false;
  // One view a worker, made under the lock and published through the count, so that the
  // stop thread can cancel them without the lock.
  std::unique_ptr<std::unique_ptr<QuietQueryView>[]> m_views;
  std::atomic<unsigned> m_viewCount{0};
  std::vector<std::thread> m_workers;
  ListTotal m_total;
};
