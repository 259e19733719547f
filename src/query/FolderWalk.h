#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/IndexPageParser.h"
#include "net/TransferCancel.h"
#include "query/FolderTally.h"
#include "query/QueryRequest.h"

class FolderWalkView;
class LanguageTable;
class QuietQueryView;
class SharedTransfers;
class ThreadBudget;
struct ParsedUrl;

// Adds up what a folder holds: an FTP folder (LIST of each folder, on the logins the shared
// transfers keep) or a web server's folder page (an HTML index) and everything below it.
//
// Folders are read, and files without a size on their page asked, side by side on up to
// the request's `parallel` threads, all on one SharedTransfers: a file is asked as a list asks an
// address (HEAD on a kept connection, the single query's GET where HEAD cannot be
// trusted). Bounds: each folder is read once, by the address that finally answered, and
// only when that lies below the first folder (no loops through links or redirects); at
// most kMaxDepth levels below it; at most `maxFiles` files and `maxFolders` folders (read
// or waiting to be), past which the walk stops and its total is partial. So a tree whose
// every folder links back to itself ends, and what the walk holds stays within its
// bounds. Files waiting to be asked go first, so what waits stays about the folders
// waiting and the pages being asked, not every file seen. A web page is walked only when
// it is a server's folder index; any other page is a folder that could not be read.
class FolderWalk : private TransferCancel::Waiter {
 public:
  static constexpr unsigned kMaxDepth = 64;
  // The view hears of the walk's progress a few times a second at most: more is a blur
  // nobody reads, and each telling is a redraw.
  static constexpr std::chrono::milliseconds kProgressEvery{250};

  // `sharedThreads`, a list's: the threads beyond its own that the list's walks may start
  // between them.
  FolderWalk(const QueryRequest& request, SharedTransfers& transfers, const LanguageTable& texts,
             FolderWalkView& view, ThreadBudget* sharedThreads = nullptr);
  ~FolderWalk();
  FolderWalk(const FolderWalk&) = delete;
  FolderWalk& operator=(const FolderWalk&) = delete;

  // Walks the folder at `address` (ending in "/"). Nothing when it is no folder after all:
  // a web answer that is no HTML page or no success, an FTP folder that cannot be listed.
  // A folder found that could not be read (too large, too slow, no index) is a tally that
  // says why, in firstUnread.
  // `folderFound` runs once the first folder has been read. A cancel of `cancel`, from
  // any thread, ends the walk at once. One walk per object.
  std::optional<FolderTally> Walk(const std::string& address, TransferCancel& cancel,
                                  const std::function<void()>& folderFound = {});

 private:
  // One of the walk's threads: its own cancel, and a quiet view for the files it asks.
  using Walker = QuietQueryView;
  struct Job {
    std::string address;
    unsigned depth = 0;
  };
  struct FolderRead {
    enum class Kind {
      Entries,   // read: what it holds
      NoFolder,  // no folder after all (no answer, an error, no listing)
      LedAway,   // a redirect led to a folder read already, or out of the first one
      File,      // a redirect (or the answer itself) led to a file: `fileAddress`
      Unread,    // a folder that could not be read, for the reason `why`
    };
    Kind kind = Kind::NoFolder;
    std::vector<IndexEntry> entries;
    std::string fileAddress;
    FolderUnread why = FolderUnread::None;
  };

  static FolderRead Of(FolderRead::Kind kind) {
    FolderRead read;
    read.kind = kind;
    return read;
  }
  static FolderRead Unread(FolderUnread why) {
    FolderRead read = Of(FolderRead::Kind::Unread);
    read.why = why;
    return read;
  }

  // `first`: the folder the walk began with, before any other thread runs; it sets m_root.
  FolderRead ReadFolder(Walker& walker, const std::string& address, bool first);
  FolderRead ReadWebFolder(Walker& walker, const std::string& address, bool first);
  // `url` is `address` as ParsedUrl reads it.
  FolderRead ReadFtpFolder(Walker& walker, const std::string& address, const ParsedUrl& url, bool first);
  void Work(Walker& walker);
  void DoJob(Walker& walker, const Job& job, bool isFile);
  // Under m_lock: what one folder held, into the tally and the queues.
  void TakeFolder(const Job& job, const FolderRead& read);
  // Under m_lock: one more file found; false (and the walk stopped) past the file bound.
  bool CountFile();
  // Under m_lock: the walk stops at a bound, its total partial.
  void StopAtBound(bool ofFolders);
  // Whether a redirect's target is a folder still to read (below the first one, not read
  // yet); it counts as read from now on.
  bool Claim(const std::string& address);
  // Under m_lock: the view hears how far the walk has come, unless it heard just now.
  void TellProgress();
  void Wake() override;

  const QueryRequest m_request;  // its files are asked with it, as files
  ThreadBudget* const m_sharedThreads;
  SharedTransfers& m_transfers;
  FolderWalkView& m_view;
  std::vector<std::unique_ptr<Walker>> m_walkers;

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<Job> m_folders;
  std::deque<Job> m_files;
  std::set<std::string> m_read;  // folders read or queued, by address
  std::uint64_t m_foldersQueued = 0;  // folders read or waiting to be, the first one included
  std::string m_root;            // the first folder's final address: all else lies below it (under m_lock)
  unsigned m_busy = 0;
  bool m_stopped = false;
  FolderTally m_tally;
  std::chrono::steady_clock::time_point m_progressTold{};
};
