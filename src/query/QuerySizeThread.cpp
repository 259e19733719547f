#include "query/QuerySizeThread.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>

#include "texts/LanguageTable.h"
#include "texts/NumberTemplate.h"
#include "net/FtpConnection.h"
#include "net/FtpFileFind.h"
#include "net/HttpFile.h"
#include "net/InternetException.h"
#include "net/InternetSession.h"
#include "net/ParsedUrl.h"
#include "net/SafeFileName.h"
#include "query/PageAnswerRule.h"
#include "query/QueryRequest.h"
#include "query/SizeQueryMessages.h"
#include "query/SizeQueryView.h"

namespace {

using namespace SizeQueryMessages;

class SizeQuery {
 public:
  SizeQuery(SizeQueryView& view, const QueryRequest& request, SharedTransfers* transfers)
      : m_view(view),
        m_session(request.connection, &view.Cancellation(), transfers),
        m_retries(request.connection.retries),
        m_askHttps(request.askHttps),
        m_askSizeOtherWays(request.askSizeOtherWays),
        m_pagesAreSizes(request.pagesAreSizes),
        m_tellLoginNeeded(request.tellLoginNeeded),
        m_unreadableFile(request.unreadableFile) {}

  SizeQueryReport Run() {
    const auto address = CompleteQueryAddress(m_view.ReadAddress());
    const auto url = ParsedUrl::Parse(address);
    if (!url) {
      Show(kBadAddress);
      m_report.outcome = SizeQueryOutcome::BadAddress;
      return m_report;
    }
    m_askedPath = url->objectPath;
    m_view.SetQueryButtonsEnabled(false);
    m_report.outcome = Ask(*url, address);
    m_view.SetQueryButtonsEnabled(true);
    return m_report;
  }

 private:
  SizeQueryOutcome Ask(const ParsedUrl& url, const std::string& address) {
    if (url.service == ServiceType::Other || (url.service == ServiceType::Https && !m_askHttps))
      return SizeQueryOutcome::OtherService;
    // Asked without the login or cookies the user gave, the answer would mislead.
    if (m_unreadableFile) {
      ShowText(kFileNotRead, FillTemplate(Text(m_view.LanguageTexts(), kFileNotRead), 's', {*m_unreadableFile}));
      return SizeQueryOutcome::NoSize;
    }
    for (unsigned attempt = 0;; ++attempt) {
      const bool failed = !AskOnce(url, address);
      if (attempt >= m_retries || !m_mayPass || !WaitBeforeAskingAgain(address, attempt)) {
        // No goodbye is waited for after a failure.
        if (failed) m_session.Close();
        break;
      }
    }
    if (m_report.verdict == kFolder) return SizeQueryOutcome::Folder;
    if (m_report.verdict == kWebPage) return SizeQueryOutcome::Page;
    return m_report.size ? SizeQueryOutcome::SizeShown : SizeQueryOutcome::NoSize;
  }

  // False when the connection failed. Either way m_mayPass tells whether the outcome may
  // pass if asked again: a busy or failing server (408, 429, 500, 502, 503, 504), or a
  // connection that failed or timed out.
  bool AskOnce(const ParsedUrl& url, const std::string& address) {
    m_report.facts = AnswerFacts{};
    m_report.facts.finalAddress = address;  // until an answer says where it came from
    m_report.size.reset();
    m_mayPass = false;
    m_retryAfter.reset();
    try {
      if (url.service == ServiceType::Http || url.service == ServiceType::Https)
        AskHttp(address);
      else
        AskFtp(url);
      return true;
    } catch (const InternetException& failure) {
      Show(kConnectionFailed);
      m_mayPass = MayPass(failure.ErrorCode());
      return false;
    }
  }

  static bool MayPass(long curlError) {
    switch (curlError) {
      case CURLE_COULDNT_CONNECT:
      case CURLE_OPERATION_TIMEDOUT:
      case CURLE_GOT_NOTHING:
      case CURLE_SEND_ERROR:
      case CURLE_RECV_ERROR: return true;
      default: return false;
    }
  }

  static bool MayPass(std::optional<std::uint32_t> status) {
    switch (status.value_or(0)) {
      case 408: case 429: case 500: case 502: case 503: case 504: return true;
      default: return false;
    }
  }

  // The server's Retry-After when it gave one, up to a minute (a longer one: the verdict
  // stands), else 1 s, 2 s, 4 s… A wait that would end past the query's deadline is not
  // begun: the verdict stands. Servers that asked for a rest get no other query's request
  // meanwhile either. False when the address is not to be asked again.
  bool WaitBeforeAskingAgain(const std::string& address, unsigned attempt) {
    constexpr std::chrono::seconds kLongestRetryAfter{60};
    if (m_retryAfter && *m_retryAfter > kLongestRetryAfter) return false;
    const auto wait = m_retryAfter ? *m_retryAfter : std::chrono::seconds(1ll << std::min(attempt, 10u));
    const auto until = std::chrono::steady_clock::now() + wait;
    if (until > m_session.Deadline()) return false;
    if (m_retryAfter) m_session.HoldBackServer(m_report.facts.finalAddress, until);
    return WaitForRest(address, until);
  }

  // Until `until`, and on while the server is held back: in a list, another address's
  // answer may ask for a longer rest, even while this one waits. A rest that ends past the
  // deadline is not waited for: the verdict this address has is the server's, where a wait
  // cut at the deadline would leave only a request that times out.
  bool WaitForRest(const std::string& address, std::chrono::steady_clock::time_point until) {
    while (true) {
      until = std::max(until, m_session.ServerHeldBackUntil(address));
      if (until > m_session.Deadline()) return false;
      if (until <= std::chrono::steady_clock::now()) return true;
      if (!m_session.PauseUntil(until)) return false;
    }
  }

  void AskHttp(const std::string& address) {
    StartAsking();
    if (m_session.SharesConnections() && AskHead(address)) return;
    auto file = m_session.OpenURL(address);
    if (const auto& ftpAddress = file->FtpRedirect()) return AskRedirectedFtp(*ftpAddress);
    TakeAnswer(*file);
  }

  // The verdict of an HTTP answer, and whether (and when) it may pass if asked again.
  void TakeAnswer(HttpFile& file) {
    Show(kConnected);
    const auto length = file.QueryInfoContentLength();
    const auto statusCode = file.QueryInfoStatusCode();
    const auto verdict = ChooseHttpVerdict(statusCode, length.has_value());
    m_report.facts = file.Facts();
    m_mayPass = MayPass(statusCode);
    m_retryAfter = file.QueryInfoRetryAfter(std::chrono::system_clock::now());
    file.Close();
    if (verdict.message == kUnknownErrorCode && m_askSizeOtherWays && AskFirstByte()) return;
    if (verdict.message == kUnknownErrorCode)
      Show(verdict.message, statusCode.value_or(0));
    else if (m_tellLoginNeeded && (statusCode == 401u || statusCode == 407u))
      Show(kLoginNeeded, *statusCode);
    else if (verdict.message == kAnswerReceived && length && IsPageInsteadOfFile())
      return ShowPage(*length);
    else if (verdict.message == kAnswerReceived && m_report.facts.contentEncoding)
      ShowCompressed(*m_report.facts.contentEncoding);
    else
      Show(verdict.message);
    if (!verdict.failed) ShowSize(length.value_or(0));
  }

  // On a connection the next query takes again, a HEAD leaves it open where a GET stopped
  // at its head would close it. Its answer is taken when it is a plain success with a
  // length, or a server asking for rest (AsksForRest), which a GET at once would only
  // ask again. Anything else (a HEAD refused with 405, 501 or 403, no length or a zero one,
  // a redirect to FTP, a failure) is asked again exactly as a query alone asks it.
  bool AskHead(const std::string& address) {
    std::unique_ptr<HttpFile> file;
    try {
      file = m_session.OpenHead(address);
    } catch (const InternetException&) {
      return false;
    }
    if (file->FtpRedirect()) return false;
    const auto length = file->QueryInfoContentLength();
    const auto code = file->QueryInfoStatusCode().value_or(0);
    const bool plainSuccess = code >= 200 && code <= 299 && code != 204 && code != 206;
    if (!AsksForRest(*file) && (!plainSuccess || !length || *length == 0)) return false;
    TakeAnswer(*file);
    return true;
  }

  // Too many requests (429), or unavailable for a time it names (503 with Retry-After):
  // an answer about the server, whatever the method, not a HEAD it cannot answer.
  static bool AsksForRest(const HttpFile& file) {
    const auto code = file.QueryInfoStatusCode().value_or(0);
    return code == 429 || (code == 503 && file.QueryInfoRetryAfter(std::chrono::system_clock::now()));
  }

  // A server that streams a file without a length mostly tells it in a range answer
  // (206, "Content-Range: bytes 0-0/N"), or a plain length to a second GET. Whatever
  // else comes back, the first answer's verdict stands.
  bool AskFirstByte() {
    Show(kAskingAnotherWay);
    try {
      auto file = m_session.OpenFirstByte(m_report.facts.finalAddress);
      const auto code = file->QueryInfoStatusCode();
      const auto size = code == 206u   ? file->QueryInfoRangeTotal()
                        : code == 200u ? file->QueryInfoContentLength()
                                       : std::nullopt;
      if (!size) return false;
      // Asked at the final address, the second answer knows nothing of the redirects before it.
      const bool redirected = m_report.facts.redirected;
      m_report.facts = file->Facts();
      m_report.facts.redirected = m_report.facts.redirected || redirected;
      Show(kAnswerReceived);
      ShowSize(*size);
      return true;
    } catch (const InternetException&) {
      return false;
    }
  }

  void AskFtp(const ParsedUrl& url) {
    StartAsking();
    AskFtpServer(url);
  }

  // A web server that sends the query on to FTP is answered by our own FTP query, as
  // if that address had been asked: the same listing, the same verdicts, no file data.
  void AskRedirectedFtp(const std::string& address) {
    const auto url = ParsedUrl::Parse(address);
    if (!url || url->service != ServiceType::Ftp)
      throw InternetException(CURLE_URL_MALFORMAT, "the redirect names no usable FTP address");
    m_report.facts = AnswerFacts{};
    m_report.facts.finalAddress = address;
    m_report.facts.redirected = true;
    AskFtpServer(*url);
  }

  void AskFtpServer(const ParsedUrl& url) {
    auto connection = m_session.GetFtpConnection(url.server, url.userName, url.password, url.port);
    Show(kConnected);
    const auto found = FtpFileFind(*connection).FindFile(url.objectPath);
    if (found.replyCode > 0) m_report.facts.replyCode = found.replyCode;
    if (found.folder) {
      Show(kFolder);
      connection->Close();
      return;
    }
    // FTP sends no name of its own: the file is called as its address says.
    m_report.facts.fileName = SafeFileName::OfAddress(m_report.facts.finalAddress);
    auto size = found.entry ? found.entry->size : std::nullopt;
    if (!size && m_askSizeOtherWays) size = AskFtpSize(*connection, url.objectPath);
    if (size) {
      Show(kAnswerReceived);
      ShowSize(*size);
    } else {
      Show(kSizeQueryError, found.error);
    }
    connection->Close();
  }

  // A path the listing gives no readable entry for may still have a size the server
  // tells on the same connection.
  std::optional<std::uint64_t> AskFtpSize(FtpConnection& connection, const std::string& path) {
    Show(kAskingAnotherWay);
    try {
      return connection.QuerySize(path);
    } catch (const InternetException&) {
      return std::nullopt;
    }
  }

  // A page that came where a file was asked for (judged by the address asked, so a
  // download that redirects to a login page is one) is no file: its length is no size.
  bool IsPageInsteadOfFile() const {
    return !m_pagesAreSizes && IsPageForAFile(m_askedPath, m_report.facts.contentType);
  }

  void ShowPage(std::uint64_t length) {
    Show(kWebPage, static_cast<std::int64_t>(std::min<std::uint64_t>(length, INT64_MAX)));
    m_report.pageLength = length;
  }

  // The size stands, but it is the compressed body's: the verdict says so, and how.
  void ShowCompressed(const std::string& encoding) {
    ShowText(kAnswerCompressed, FillTemplate(Text(m_view.LanguageTexts(), kAnswerCompressed), 's', {encoding}));
  }

  void StartAsking() {
    m_view.SetSizeText("");
    Show(kConnecting);
  }

  void Show(Id message) { ShowText(message, Text(m_view.LanguageTexts(), message)); }
  // A message that carries a number (its template's first "%d").
  void Show(Id message, std::int64_t number) {
    ShowText(message, FillNumberTemplate(Text(m_view.LanguageTexts(), message), number));
  }

  void ShowText(Id message, const std::string& text) {
    m_view.SetStatusText(text);
    m_report.verdict = message;
    m_report.verdictText = text;
  }

  void ShowSize(std::uint64_t size) {
    m_view.ShowFileSize(size);
    m_report.size = size;
  }

  SizeQueryView& m_view;
  InternetSession m_session;
  const unsigned m_retries;
  const bool m_askHttps;
  const bool m_askSizeOtherWays;
  const bool m_pagesAreSizes;
  const bool m_tellLoginNeeded;
  const std::optional<std::string> m_unreadableFile;
  std::string m_askedPath;  // of the address asked, not of where it redirected
  SizeQueryReport m_report;
  bool m_mayPass = false;  // the last answer may pass when asked again
  std::optional<std::chrono::seconds> m_retryAfter;
};

}  // namespace

std::string CompleteQueryAddress(const std::string& address) {
  return address.starts_with("www.") ? "http://" + address : address;
}

SizeQueryOutcome QuerySizeThread(SizeQueryView& view, const QueryRequest& request, SharedTransfers* transfers) {
  if (!view.TryBeginQuery()) return SizeQueryOutcome::Refused;
  // The next query may start while this one still says goodbye to its server.
  SizeQuery query(view, request, transfers);
  const SizeQueryReport report = query.Run();
  view.EndQuery();
  view.ReportQuery(report);
  return report.outcome;
}
