#include "query/FolderWalk.h"

#include <curl/curl.h>

#include <thread>

#include "net/FtpConnection.h"
#include "net/FtpFolderEntries.h"
#include "net/HttpPage.h"
#include "net/InternetException.h"
#include "net/InternetSession.h"
#include "net/ParsedUrl.h"
#include "query/FolderWalkView.h"
#include "query/QuerySizeThread.h"
#include "query/QuietQueryView.h"
#include "query/SizeQueryReport.h"
#include "query/ThreadBudget.h"

namespace {

bool EndsWithSlash(const std::string& text) { return !text.empty() && text.back() == '/'; }

// A walk's files are files: what one of them redirects to is asked, never walked.
QueryRequest FilesOf(QueryRequest request) {
  request.addUpFolders = false;
  return request;
}

// An FTP name as one segment of an address: everything but letters, digits and "-._~"
// escaped, "/" too.
std::optional<std::string> EscapedName(const std::string& name) {
  char* escaped = curl_easy_escape(nullptr, name.data(), static_cast<int>(name.size()));
  if (!escaped) return std::nullopt;
  std::string text(escaped);
  curl_free(escaped);
  return text;
}

// An index page, parsed as it comes.
class IndexReader : public PageReader {
 public:
  void Begin(const std::string& address, const std::string& charset) override { m_parser.emplace(address, charset); }
  void Take(std::string_view piece) override { m_parser->Feed(piece); }
  // What the page held; nothing when no page began.
  std::optional<IndexPageParser::Page> Finish() {
    if (!m_parser) return std::nullopt;
    return m_parser->Finish();
  }

 private:
  std::optional<IndexPageParser> m_parser;
};

FolderUnread WhyCut(CURLcode cut) {
  if (cut == CURLE_FILESIZE_EXCEEDED) return FolderUnread::TooLarge;
  if (cut == CURLE_OPERATION_TIMEDOUT) return FolderUnread::TooSlow;
  return FolderUnread::Failed;
}

}  // namespace

FolderWalk::FolderWalk(const QueryRequest& request, SharedTransfers& transfers, const LanguageTable& texts,
                       FolderWalkView& view, ThreadBudget* sharedThreads)
    : m_request(FilesOf(request)), m_sharedThreads(sharedThreads), m_transfers(transfers), m_view(view) {
  const unsigned threads = std::max(1u, m_request.parallel);
  for (unsigned i = 0; i < threads; ++i) m_walkers.push_back(std::make_unique<Walker>(texts));
}

FolderWalk::~FolderWalk() = default;

std::optional<FolderTally> FolderWalk::Walk(const std::string& address, TransferCancel& cancel,
                                            const std::function<void()>& folderFound) {
  cancel.Attach(this);
  const FolderRead first = ReadFolder(*m_walkers.front(), address, true);
  const bool noFolder = first.kind != FolderRead::Kind::Entries && first.kind != FolderRead::Kind::Unread;
  if (noFolder || first.why == FolderUnread::Failed) {
    cancel.Detach(this);
    return std::nullopt;
  }
  if (first.kind == FolderRead::Kind::Unread) {
    cancel.Detach(this);
    std::lock_guard lock(m_lock);
    m_tally.firstUnread = first.why;
    return m_tally;
  }
  if (folderFound) folderFound();
  {
    std::lock_guard lock(m_lock);
    m_read.insert(address);
    m_foldersQueued = 1;
    TakeFolder({address, 0}, first);
  }
  // The calling thread walks too; more threads as the settings (and a list's budget) allow.
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < m_walkers.size(); ++i) {
    if (m_sharedThreads && !m_sharedThreads->TryTake()) break;
    threads.emplace_back([this, &walker = *m_walkers[i]] { Work(walker); });
  }
  Work(*m_walkers.front());
  for (auto& thread : threads) thread.join();
  if (m_sharedThreads) m_sharedThreads->GiveBack(static_cast<unsigned>(threads.size()));
  cancel.Detach(this);
  m_view.WalkEnded();
  std::lock_guard lock(m_lock);
  return m_tally;
}

// Runs on the thread that cancels: every walker's transfer ends at once, and no job starts.
void FolderWalk::Wake() {
  for (auto& walker : m_walkers) walker->CancelQuery();
  {
    std::lock_guard lock(m_lock);
    m_stopped = true;
    m_tally.cancelled = true;
  }
  m_changed.notify_all();
}

void FolderWalk::Work(Walker& walker) {
  std::unique_lock lock(m_lock);
  while (true) {
    m_changed.wait(lock, [this] { return m_stopped || !m_files.empty() || !m_folders.empty() || m_busy == 0; });
    if (m_stopped || (m_files.empty() && m_folders.empty())) break;
    const bool isFile = !m_files.empty();
    auto& queue = isFile ? m_files : m_folders;
    const Job job = std::move(queue.front());
    queue.pop_front();
    ++m_busy;
    lock.unlock();
    DoJob(walker, job, isFile);
    lock.lock();
    --m_busy;
    TellProgress();
    m_changed.notify_all();
  }
  m_changed.notify_all();
}

void FolderWalk::DoJob(Walker& walker, const Job& job, bool isFile) {
  if (!isFile) {
    const FolderRead read = ReadFolder(walker, job.address, false);
    std::lock_guard lock(m_lock);
    if (!m_stopped) TakeFolder(job, read);
    return;
  }
  walker.Expect(job.address);
  QuerySizeThread(walker, m_request, &m_transfers);
  const SizeQueryReport& report = walker.Report();
  std::lock_guard lock(m_lock);
  if (report.size)
    m_tally.bytes += *report.size;
  else if (!m_stopped)
    ++m_tally.withoutSize;
}

void FolderWalk::TakeFolder(const Job& job, const FolderRead& read) {
  switch (read.kind) {
    case FolderRead::Kind::LedAway: return;
    case FolderRead::Kind::NoFolder:
    case FolderRead::Kind::Unread: ++m_tally.withoutSize; return;
    case FolderRead::Kind::File:
      if (CountFile()) m_files.push_back({read.fileAddress, job.depth});
      return;
    case FolderRead::Kind::Entries: break;
  }
  ++m_tally.folders;
  for (const IndexEntry& entry : read.entries) {
    if (m_stopped) return;
    if (entry.isFolder) {
      if (m_read.contains(entry.address)) continue;
      if (job.depth + 1 > kMaxDepth) {
        m_read.insert(entry.address);
        ++m_tally.withoutSize;
      } else if (m_foldersQueued >= m_request.maxFolders) {
        StopAtBound(true);
      } else {
        m_read.insert(entry.address);
        ++m_foldersQueued;
        m_folders.push_back({entry.address, job.depth + 1});
      }
      continue;
    }
    if (!CountFile()) return;
    if (entry.size)
      m_tally.bytes += *entry.size;
    else
      m_files.push_back({entry.address, job.depth});
  }
}

bool FolderWalk::CountFile() {
  if (m_tally.files >= m_request.maxFiles) {
    StopAtBound(false);
    return false;
  }
  ++m_tally.files;
  return true;
}

void FolderWalk::StopAtBound(bool ofFolders) {
  m_tally.partial = true;
  if (ofFolders) m_tally.folderBound = m_request.maxFolders;
  m_stopped = true;
  m_folders.clear();
  m_files.clear();
}

void FolderWalk::TellProgress() {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_progressTold < kProgressEvery) return;
  m_progressTold = now;
  m_view.WalkProgress(m_tally);
}

bool FolderWalk::Claim(const std::string& address) {
  std::lock_guard lock(m_lock);
  return address.starts_with(m_root) && m_read.insert(address).second;
}

FolderWalk::FolderRead FolderWalk::ReadFolder(Walker& walker, const std::string& address, bool first) {
  const auto url = ParsedUrl::Parse(address);
  if (!url) return {};
  try {
    switch (url->service) {
      case ServiceType::Http:
      case ServiceType::Https: return ReadWebFolder(walker, address, first);
      case ServiceType::Ftp: return ReadFtpFolder(walker, address, *url, first);
      case ServiceType::Other: break;
    }
  } catch (const InternetException&) {
  }
  return {};
}

// A folder page is a successful HTML answer that a server wrote as a folder's index; a page
// of another kind is a folder that cannot be read, and an answer that is no page is no
// folder (or, below the first folder, a file that a folder's link led to). Redirects are
// followed here, each only to a folder below the first one that no one has read yet, so a
// loop of redirects or a redirect back up costs one request and reads nothing twice. The
// first folder is where its own redirects lead: everything else lies below that.
FolderWalk::FolderRead FolderWalk::ReadWebFolder(Walker& walker, const std::string& address, bool first) {
  InternetSession session(m_request.connection, &walker.Cancellation(), &m_transfers);
  IndexReader reader;
  auto page = session.ReadPage(address, reader);
  for (long redirects = 0; const auto& target = page->RedirectTarget(); ++redirects) {
    if (redirects >= m_request.connection.maxRedirects) return {};
    if (!first && !Claim(*target)) return Of(FolderRead::Kind::LedAway);
    page = session.ReadPage(std::string(*target), reader);
  }
  const auto code = page->StatusCode().value_or(0);
  if (code < 200 || code > 299) return {};
  if (!page->IsHtml()) {
    if (first) return {};
    FolderRead file = Of(FolderRead::Kind::File);
    file.fileAddress = page->FinalAddress();
    return file;
  }
  if (page->Cut() != CURLE_OK) return Unread(WhyCut(page->Cut()));
  auto index = reader.Finish();
  if (!index || !index->isIndex) return Unread(FolderUnread::NotAnIndex);
  if (first) {
    std::lock_guard lock(m_lock);
    m_root = page->FinalAddress();
    m_read.insert(m_root);
  }
  FolderRead read = Of(FolderRead::Kind::Entries);
  read.entries = std::move(index->entries);
  return read;
}

// Symbolic links are not followed, nor counted: what they lead to is counted where it lies.
FolderWalk::FolderRead FolderWalk::ReadFtpFolder(Walker& walker, const std::string& address, const ParsedUrl& url,
                                                 bool first) {
  if (!EndsWithSlash(address)) return {};
  InternetSession session(m_request.connection, &walker.Cancellation(), &m_transfers);
  const auto connection = session.GetFtpConnection(url.server, url.userName, url.password, url.port);
  const auto listing = FtpFolderEntries(*connection).Read(url.objectPath);
  if (listing.tooLarge) return Unread(FolderUnread::TooLarge);
  if (listing.timedOut) return Unread(FolderUnread::TooSlow);
  if (listing.missing) return Unread(FolderUnread::Missing);
  if (!listing.read) return Unread(FolderUnread::Failed);
  if (first) {
    std::lock_guard lock(m_lock);
    m_root = address;
  }
  FolderRead read = Of(FolderRead::Kind::Entries);
  for (const FtpListEntry& entry : listing.entries) {
    if (entry.isLink) continue;
    const auto name = EscapedName(entry.name);
    if (!name) continue;
    read.entries.push_back({address + *name + (entry.isDirectory ? "/" : ""), entry.isDirectory,
                            entry.isDirectory ? std::nullopt : entry.size});
  }
  return read;
}
