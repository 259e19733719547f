#include "net/InternetSession.h"

#include <sys/socket.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "net/FtpConnection.h"
#include "net/HttpFile.h"
#include "net/HttpPage.h"
#include "net/CookieLines.h"
#include "net/InternetException.h"
#include "net/ParsedUrl.h"
#include "net/SharedTransfers.h"

namespace {

using Clock = std::chrono::steady_clock;

long WholeSeconds(std::chrono::milliseconds duration) {
  const auto seconds = std::chrono::ceil<std::chrono::seconds>(duration).count();
  return seconds < 1 ? 1 : static_cast<long>(seconds);
}

long Milliseconds(std::chrono::milliseconds duration) {
  return static_cast<long>(std::max<std::chrono::milliseconds::rep>(1, duration.count()));
}

// The authority bundle the curl tool would take from the environment.
const char* CaBundleFromEnvironment() {
  for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

// Bounds what a server can push into an HTTP query's connection before the head is
// read and the connection closed: two windows, the one read with the head and the one
// that fills meanwhile (8 KiB from nginx for a 5 GB file). Linux doubles the value and
// offers half of the result as the window (4 KiB); set before the connect, it also
// makes the handshake offer no window scaling, so the window cannot grow later. A
// larger head still arrives whole, a window per round trip (a 100 KiB head: about 25).
// Below 4 KiB the bytes saved are few and every round trip of a long head costs more;
// at Linux's minimum the window halves again.
constexpr int kHttpReceiveBuffer = 4 * 1024;

// How long curl may block a list's shared loop inside one transfer's step. It does so only
// waiting for an FTP server's word: its 226 after a listing, its answer to QUIT when a kept
// login is let go. A server answers those in a round trip; one that keeps silent would hold
// every other transfer of the list for the 30 s stall.
constexpr std::chrono::seconds kLongestLoopHold{2};

int BoundReceiveBuffer(void*, curl_socket_t socket, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN)
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kHttpReceiveBuffer, sizeof kHttpReceiveBuffer);
  return CURL_SOCKOPT_OK;
}

// The host a request goes to, as curl matches cookies against it: an IPv6 literal without
// its brackets.
std::string HostOf(const std::string& address) {
  const auto url = ParsedUrl::Parse(address);
  if (!url) return {};
  const std::string& server = url->server;
  if (server.size() > 2 && server.front() == '[' && server.back() == ']') return server.substr(1, server.size() - 2);
  return server;
}

}  // namespace

InternetSession::InternetSession(InternetOptions options, TransferCancel* cancel, SharedTransfers* shared)
    : m_options(std::move(options)),
      m_cancel(cancel),
      m_shared(shared),
      m_deadline(Clock::now() + m_options.queryDeadline),
      m_curl(curl_easy_init()),
      m_sockets(shared ? shared->Sockets() : m_ownSockets) {
  if (!m_shared) m_ownLoop.emplace();
  for (const auto& header : m_options.headers)
    if (curl_slist* longer = curl_slist_append(m_headers, header.c_str())) m_headers = longer;
  if (m_cancel) m_cancel->Attach(this);
}

InternetSession::~InternetSession() {
  Close();
  curl_slist_free_all(m_headers);
}

void InternetSession::Close() {
  if (m_cancel) m_cancel->Detach(this);
  // Sockets are ended first: curl would otherwise say goodbye to an FTP server
  // (QUIT) and wait for its answer, for minutes if the server keeps silent. Shared
  // connections are the list's, kept for the next query, and end with the list.
  if (!m_shared) m_sockets.ShutDownAll();
  m_ownLoop.reset();
  if (m_curl) curl_easy_cleanup(m_curl);
  m_curl = nullptr;
  // What curl closed without the callback still has our duplicate open.
  if (!m_shared) m_sockets.CloseAll();
}

bool InternetSession::IsCancelled() const { return m_cancel && m_cancel->IsCancelled(); }

bool InternetSession::PauseUntil(Clock::time_point until) {
  std::unique_lock lock(m_pauseLock);
  m_pauseWake.wait_until(lock, until, [this] { return IsCancelled(); });
  return !IsCancelled();
}

void InternetSession::HoldBackServer(const std::string& address, Clock::time_point until) {
  if (m_shared)
    m_shared->HoldBack(SharedTransfers::ServerOf(address), until);
  else
    m_heldBack = std::max(m_heldBack, until);
}

Clock::time_point InternetSession::ServerHeldBackUntil(const std::string& address) {
  return m_shared ? m_shared->HeldBackUntil(SharedTransfers::ServerOf(address)) : m_heldBack;
}

// A rest that ends past the deadline is not waited for: cut at the deadline, it would
// leave only a request that times out, where asked at once the server answers for itself.
void InternetSession::WaitForServer(const std::string& address) {
  const auto until = ServerHeldBackUntil(address);
  if (until > Clock::now() && until <= m_deadline && !PauseUntil(until))
    throw InternetException(CURLE_ABORTED_BY_CALLBACK, "the query was cancelled");
}

// Runs on the thread that cancels, while this session is attached.
void InternetSession::Wake() {
  {
    // Taken and let go, so that a pause that has just seen no cancel is waiting by now.
    std::lock_guard lock(m_pauseLock);
  }
  m_pauseWake.notify_all();
  if (m_shared) {
    m_shared->Wake();
    return;
  }
  if (m_ownLoop) m_ownLoop->Wake();
  // For the few places where curl itself blocks on a socket (an FTP server's
  // reply after a listing, for instance), ending the socket ends the wait.
  m_sockets.ShutDownAll();
}

// curl calls this at least once a second, also while it blocks inside a step of
// its own (an FTP reply it waits for), so the deadline holds there too.
int InternetSession::OnProgress(void* session, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* self = static_cast<InternetSession*>(session);
  return self->IsCancelled() || Clock::now() >= self->m_deadline || self->HoldsTheSharedLoop() ? 1 : 0;
}

// Within one step of the loop a transfer is called once, or a few times in a moment; called
// again seconds after its first call in the same step, curl is blocking in it, every other
// transfer waiting.
bool InternetSession::HoldsTheSharedLoop() {
  if (!m_shared) return false;
  const auto step = m_shared->StepsTaken();
  const auto now = Clock::now();
  if (step != m_loopStep) {
    m_loopStep = step;
    m_loopStepSeen = now;
    return false;
  }
  if (now - m_loopStepSeen < kLongestLoopHold) return false;
  m_heldTheLoop = true;
  return true;
}

CURL* InternetSession::PrepareTransfer() {
  if (!m_curl || (!m_ownLoop && !m_shared)) throw InternetException(1, "the Internet session is closed");
  if (IsCancelled()) throw InternetException(CURLE_ABORTED_BY_CALLBACK, "the query was cancelled");
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
  if (left.count() <= 0) throw InternetException(CURLE_OPERATION_TIMEDOUT, "the query took too long");

  curl_easy_reset(m_curl);
  m_loopStep = 0;
  m_heldTheLoop = false;
  curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(m_curl, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  curl_easy_setopt(m_curl, CURLOPT_USERAGENT, m_options.userAgent.c_str());
  if (m_options.proxy) curl_easy_setopt(m_curl, CURLOPT_PROXY, m_options.proxy->c_str());
  if (m_options.noProxy) curl_easy_setopt(m_curl, CURLOPT_NOPROXY, m_options.noProxy->c_str());
  curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(m_options.connectTimeout));
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, WholeSeconds(m_options.stallTimeout));
  curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, WholeSeconds(m_options.stallTimeout));
  curl_easy_setopt(m_curl, CURLOPT_ACCEPTTIMEOUT_MS, Milliseconds(m_options.stallTimeout));
  // The query's deadline is kept here, not as curl's CURLOPT_TIMEOUT_MS: in libcurl
  // 7.88 an overall timeout whose rest falls below the accept timeout replaces the
  // accept timeout, so an active-mode server that never connects would hold the
  // query until the deadline instead of the 30 s stall.
  // A proxy's answer to CONNECT is the proxy's, never the server's: keep it out of the head.
  curl_easy_setopt(m_curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (m_options.caFile)
    curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_options.caFile->c_str());
  else if (const char* bundle = CaBundleFromEnvironment())
    curl_easy_setopt(m_curl, CURLOPT_CAINFO, bundle);
  if (!m_options.verifyCertificates) {
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  // A login the address names comes first (HTTP: GiveLogins; FTP sets its own).
  if (m_options.login) curl_easy_setopt(m_curl, CURLOPT_USERPWD, m_options.login->c_str());
  if (m_options.netrcFile) {
    curl_easy_setopt(m_curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
    curl_easy_setopt(m_curl, CURLOPT_NETRC_FILE, m_options.netrcFile->c_str());
  }
  curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &InternetSession::OnProgress);
  curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, this);
  if (m_shared)
    m_shared->Adopt(m_curl);
  else
    m_sockets.Serve(m_curl);
  return m_curl;
}

CURLcode InternetSession::PerformLogin() {
  m_controlSocket = -1;
  return Run(true);
}

CURLcode InternetSession::Perform() { return Run(false); }

CURLcode InternetSession::Run(bool watchItsConnection) {
  if (IsCancelled()) return CURLE_ABORTED_BY_CALLBACK;
  curl_socket_t connection = CURL_SOCKET_BAD;
  CURLcode result;
  if (m_shared) {
    const auto ended = m_shared->Run(m_curl, *this);
    result = ended.result;
    connection = ended.connection;
  } else {
    result = RunAlone(connection);
  }
  if (watchItsConnection && result == CURLE_OK && connection != CURL_SOCKET_BAD) m_controlSocket = connection;
  // The progress callback ends a transfer at the deadline as curl's abort; say what it was.
  if (result == CURLE_ABORTED_BY_CALLBACK && !IsCancelled() && (Clock::now() >= m_deadline || m_heldTheLoop))
    result = CURLE_OPERATION_TIMEDOUT;
  return result;
}

CURLcode InternetSession::RunAlone(curl_socket_t& connection) {
  std::optional<TransferLoop::Ended> ended;
  m_ownLoop->Add(m_curl, *this, [&ended](const TransferLoop::Ended& end) { ended = end; });
  while (!ended) m_ownLoop->Turn();
  connection = ended->connection;
  return ended->result;
}

std::optional<CURLcode> InternetSession::ReasonToEnd(int& alsoWaitOn) {
  if (IsCancelled()) return CURLE_ABORTED_BY_CALLBACK;
  if (Clock::now() >= m_deadline) return CURLE_OPERATION_TIMEDOUT;
  // A server that closes the control connection after "150" may leave the data connection
  // open and silent: curl would wait for the stall timeout. Its close wakes the wait; a
  // control connection with a reply pending is left to curl (waiting on it would spin).
  int control = -1;
  switch (ControlConnectionState(control)) {
    case PeerState::Closed: return CURLE_RECV_ERROR;
    case PeerState::Quiet: alsoWaitOn = control; break;
    case PeerState::Unwatched:
    case PeerState::Talking: break;
  }
  return std::nullopt;
}

std::unique_ptr<HttpFile> InternetSession::OpenURL(const std::string& address) {
  return OpenHttp(address, nullptr, false);
}

std::unique_ptr<HttpFile> InternetSession::OpenFirstByte(const std::string& address) {
  return OpenHttp(address, "0-0", false);
}

std::unique_ptr<HttpFile> InternetSession::OpenHead(const std::string& address) {
  return OpenHttp(address, nullptr, true);
}

std::unique_ptr<HttpFile> InternetSession::OpenHttp(const std::string& address, const char* range, bool headOnly) {
  WaitForServer(address);
  CURL* curl = PrepareTransfer();
  if (range) curl_easy_setopt(curl, CURLOPT_RANGE, range);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, m_options.maxRedirects);
  // A redirect to FTP is asked by our own FTP query (HttpFile::FtpRedirect), never by curl's.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, headOnly ? CURLOPT_NOBODY : CURLOPT_HTTPGET, 1L);
  if (m_headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_headers);
  GiveLogins(address);
  if (m_shared && curl_strnequal(address.c_str(), "https:", 6)) SharedTransfers::WaitForMultiplexing(curl);
  // The GET ends at the head, but the server sends the body until the close: only
  // a small window keeps that from being megabytes on a fast link.
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &BoundReceiveBuffer);
  return HttpFile::Open(*this, curl, address, m_options.maxRedirects, !headOnly);
}

// A page is read to its end, so the receive window is left to the system: a small one would
// cost a round trip for every few kilobytes of it.
std::unique_ptr<HttpPage> InternetSession::ReadPage(const std::string& address, PageReader& reader) {
  WaitForServer(address);
  CURL* curl = PrepareTransfer();
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  if (m_headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, m_headers);
  GiveLogins(address);
  return HttpPage::Read(*this, curl, address, reader);
}

void InternetSession::GiveLogins(const std::string& address) {
  // curl takes the user's login over the one an address names; the address is the more
  // particular, as it is for FTP.
  if (m_options.login) {
    const auto url = ParsedUrl::Parse(address);
    if (url && !url->userName.empty()) curl_easy_setopt(m_curl, CURLOPT_USERPWD, nullptr);
  }
  GiveCookies(address);
}

// The engine keeps its jar across curl_easy_reset, and a shared one lives with the list; it
// is switched on again for each request, with no file of its own to read ("").
void InternetSession::GiveCookies(const std::string& address) {
  if (!m_options.cookieLines && !m_options.inlineCookies) return;
  curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, "");
  if (m_options.cookieLines && !m_cookieFileGiven) {
    const auto giveFileCookies = [this] {
      for (const auto& line : *m_options.cookieLines) curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
    };
    if (m_shared)
      m_shared->GiveCookiesOnce(giveFileCookies);
    else
      giveFileCookies();
    m_cookieFileGiven = true;
  }
  // curl would send a cookie given without a host (CURLOPT_COOKIE, or a Set-Cookie line)
  // to every host a redirect leads to: each is bound to this request's own host.
  if (m_options.inlineCookies)
    for (const auto& line : CookieLines::ForHost(*m_options.inlineCookies, HostOf(address)))
      curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str());
}

// Asked on the thread that drives curl, the only one that closes curl's sockets (and with
// them our duplicates) while transfers run.
InternetSession::PeerState InternetSession::ControlConnectionState(int& pollable) {
  if (m_controlSocket < 0) return PeerState::Unwatched;
  const int duplicate = m_sockets.DuplicateOf(m_controlSocket);
  if (duplicate < 0) return PeerState::Unwatched;
  pollable = duplicate;
  char byte;
  const ssize_t peeked = recv(duplicate, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (peeked > 0) return PeerState::Talking;
  if (peeked == 0) return PeerState::Closed;
  if (errno == EAGAIN || errno == EWOULDBLOCK) return PeerState::Quiet;
  return errno == EINTR ? PeerState::Talking : PeerState::Closed;
}

std::unique_ptr<FtpConnection> InternetSession::GetFtpConnection(const std::string& server,
                                                                 const std::string& userName,
                                                                 const std::string& password,
                                                                 std::uint16_t port) {
  return FtpConnection::Connect(*this, server, userName, password, port);
}
