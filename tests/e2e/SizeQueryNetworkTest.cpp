#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <set>
#include <thread>

#include "TestServers.h"
#include "texts/LanguageTable.h"
#include "texts/FileSizeFormat.h"
#include "query/QueryRequest.h"
#include "query/QuerySizeThread.h"
#include "query/SizeQueryReport.h"
#include "query/SizeQueryView.h"

namespace {

using namespace std::chrono_literals;
using Events = std::vector<std::string>;

// Writes down every change a query makes, in order.
class RecordingView : public SizeQueryView {
 public:
  explicit RecordingView(std::string address, InternetOptions options = Quick())
      : m_address(std::move(address)), m_options(std::move(options)) {}

  static InternetOptions Quick() {
    InternetOptions options;
    options.connectTimeout = 5s;
    options.stallTimeout = 2s;
    return options;
  }
  // Quick, and the whole query ends after 3 s.
  static InternetOptions ShortDeadline() {
    InternetOptions options = Quick();
    options.queryDeadline = 3s;
    return options;
  }

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string& text) override {
    Record("status:" + text);
    if (m_cancelOnStatus && text == *m_cancelOnStatus) CancelQuery();
  }
  void SetSizeText(const std::string& text) override { Record("size:" + text); }
  void ShowFileSize(ByteTotal size) override { Record("size:" + FormatFileSize(size, true)); }
  void SetQueryButtonsEnabled(bool enabled) override { Record(enabled ? "buttons:on" : "buttons:off"); }
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  // What the query is asked with: this view's options and choice.
  QueryRequest Request() const {
    QueryRequest request;
    request.connection = m_options;
    request.askSizeOtherWays = m_askSizeOtherWays;
    return request;
  }
  void ReportQuery(const SizeQueryReport& report) override {
    std::lock_guard lock(m_lock);
    m_report = report;
  }

  Events Recorded() {
    std::lock_guard lock(m_lock);
    return m_events;
  }
  SizeQueryReport Report() {
    std::lock_guard lock(m_lock);
    return m_report;
  }
  LanguageTable m_texts;
  // Cancels the query (from the query's own thread) when this status text is shown.
  std::optional<std::string> m_cancelOnStatus;
  bool m_askSizeOtherWays = false;

 private:
  void Record(std::string event) {
    std::lock_guard lock(m_lock);
    m_events.push_back(std::move(event));
  }

  std::string m_address;
  InternetOptions m_options;
  std::mutex m_lock;
  Events m_events;
  SizeQueryReport m_report;
};

const std::string kConnecting = "status:Установка соединения...";
const std::string kConnected = "status:Соединение установлено. Запрос размера...";
const std::string kAnswer = "status:Ответ получен.";
const std::string kConnectionFailed = "status:Ошибка соединения!";
const std::string kFolder = "status:Это папка, а не файл.";
const std::string kListingError = "status:Ошибка при запросе размера. Код ошибки: ";

// What a query that reached the server shows: the opening steps, the verdict, the close.
Events Asked(std::vector<std::string> verdict, bool connected = true) {
  Events events = {"buttons:off", "size:", kConnecting};
  if (connected) events.push_back(kConnected);
  events.insert(events.end(), verdict.begin(), verdict.end());
  events.push_back("buttons:on");
  return events;
}

struct Outcome {
  SizeQueryOutcome outcome;
  Events events;
  std::chrono::milliseconds took;
  SizeQueryReport report;
};

Outcome Query(const std::string& address, InternetOptions options = RecordingView::Quick(),
              bool askSizeOtherWays = false) {
  RecordingView view(address, options);
  view.m_askSizeOtherWays = askSizeOtherWays;
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = QuerySizeThread(view, view.Request());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return {outcome, view.Recorded(), took, view.Report()};
}

// What a server wrote to its log.
std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HttpQuery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = TestServer::Http().release(); }
  static void TearDownTestSuite() { delete s_server; }
  static std::string Raw(const std::string& response) {
    return s_server->Url("http", "/raw/" + Base64Url(response));
  }
  static TestServer* s_server;
};
TestServer* HttpQuery::s_server = nullptr;

}  // namespace

// The server holds each connection open after the head: a query must end on the
// head alone, long before the stall timeout.
TEST_F(HttpQuery, ChoosesTheVerdictFromTheFinalHead) {
  struct Case {
    const char* name;
    std::string response;
    std::vector<std::string> verdict;
    SizeQueryOutcome outcome;
  };
  const Case cases[] = {
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", {kAnswer, "size:0"}, SizeQueryOutcome::SizeShown},
      {"a file over 4 GiB", "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n",
       {kAnswer, "size:5 000 000 000"}, SizeQueryOutcome::SizeShown},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
       {"status:Неизвестная ошибка! Код: 200."}, SizeQueryOutcome::NoSize},
      // a transfer coding overrides any length, and a 204 has no content, whatever they say
      {"chunked with a length", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 500\r\n\r\n",
       {"status:Неизвестная ошибка! Код: 200."}, SizeQueryOutcome::NoSize},
      {"a length, then chunked", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       {"status:Неизвестная ошибка! Код: 200."}, SizeQueryOutcome::NoSize},
      {"204 with a length", "HTTP/1.1 204 No Content\r\nContent-Length: 500\r\n\r\n",
       {"status:Неизвестная ошибка! Код: 204."}, SizeQueryOutcome::NoSize},
      // curl refuses an answer whose length is no number, as it would any broken head.
      {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: lots\r\n\r\n",
       {kConnectionFailed}, SizeQueryOutcome::NoSize},
      {"404 with an error page", "HTTP/1.1 404 Not Found\r\nContent-Length: 120\r\n\r\n",
       {"status:Файл не найден!"}, SizeQueryOutcome::NoSize},
      {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 5\r\n\r\n", {"status:Ошибка запроса!"}, SizeQueryOutcome::NoSize},
      {"405", "HTTP/1.1 405 Method Not Allowed\r\n\r\n", {"status:Сервер не поддерживает требуемую функцию!"},
       SizeQueryOutcome::NoSize},
      {"503", "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 3\r\n\r\n", {"status:Ошибка сервера!"},
       SizeQueryOutcome::NoSize},
      {"600 with a length", "HTTP/1.1 600 Odd\r\nContent-Length: 10\r\n\r\n", {kAnswer}, SizeQueryOutcome::NoSize},
      {"an interim answer first", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n",
       {kAnswer, "size:12"}, SizeQueryOutcome::SizeShown},
      {"header names in any case", "HTTP/1.0 200 OK\r\ncontent-LENGTH:  1048576 \r\n\r\n",
       {kAnswer, "size:1 048 576"}, SizeQueryOutcome::SizeShown},
  };
  for (const auto& c : cases) {
    const auto result = Query(Raw(c.response));
    EXPECT_EQ(result.events, Asked(c.verdict, c.verdict.front() != kConnectionFailed)) << c.name;
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_LT(result.took, 1500ms) << c.name << ": waited for a body";
  }
}

// The declared length, value by value. curl itself reads Content-Length in every
// head it parses (not in 1xx, 204 or 304 heads) and refuses the answer when the
// value, after blanks, is empty or does not start with a digit or "+digit"
// ("abc", "-1", "", blanks only): no answer, 1004. What curl takes, we read as
// decimal digits only, blanks around them allowed, unsigned 64-bit; several
// values (repeated headers or a list) must all be the same number. Anything else
// is no readable length: 1011 with the status code.
TEST_F(HttpQuery, TheDeclaredLengthValueByValue) {
  const std::string kNoLength = "status:Неизвестная ошибка! Код: 200.";
  struct Case {
    const char* name;
    std::string lengthLines;
    std::vector<std::string> verdict;
  };
  const Case cases[] = {
      {"digits", "Content-Length: 4096\r\n", {kAnswer, "size:4 096"}},
      {"blanks around", "Content-Length: \t 12 \t\r\n", {kAnswer, "size:12"}},
      {"leading zeros", "Content-Length: 007\r\n", {kAnswer, "size:7"}},
      {"2^64 - 1", "Content-Length: 18446744073709551615\r\n", {kAnswer, "size:18 446 744 073 709 551 615"}},
      {"the same value twice", "Content-Length: 5\r\nContent-Length: 5\r\n", {kAnswer, "size:5"}},
      {"the same value listed twice", "Content-Length: 5, 5\r\n", {kAnswer, "size:5"}},
      {"two different values", "Content-Length: 5\r\nContent-Length: 6\r\n", {kNoLength}},
      {"two different values listed", "Content-Length: 5, 6\r\n", {kNoLength}},
      {"2^64", "Content-Length: 18446744073709551616\r\n", {kNoLength}},
      {"far over 2^64", "Content-Length: 99999999999999999999999\r\n", {kNoLength}},
      {"a leading +", "Content-Length: +5\r\n", {kNoLength}},
      {"digits then letters", "Content-Length: 12abc\r\n", {kNoLength}},
      {"two numbers", "Content-Length: 5 6\r\n", {kNoLength}},
      {"hexadecimal", "Content-Length: 0x10\r\n", {kNoLength}},
      {"letters", "Content-Length: abc\r\n", {kConnectionFailed}},
      {"negative", "Content-Length: -1\r\n", {kConnectionFailed}},
      {"empty", "Content-Length:\r\n", {kConnectionFailed}},
      {"blanks only", "Content-Length:   \r\n", {kConnectionFailed}},
      {"+ without digits", "Content-Length: +\r\n", {kConnectionFailed}},
  };
  for (const auto& c : cases) {
    const auto result = Query(Raw("HTTP/1.1 200 OK\r\n" + c.lengthLines + "\r\n"));
    EXPECT_EQ(result.events, Asked(c.verdict, c.verdict.front() != kConnectionFailed)) << c.name;
    EXPECT_LT(result.took, 1500ms) << c.name;
  }
}

// curl does not follow a Location that is empty (or blanks only): that head is the
// final answer, at once.
TEST_F(HttpQuery, ARedirectWithoutATargetIsTheFinalAnswer) {
  const auto withLength = Query(Raw("HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 5\r\n\r\nhello"));
  EXPECT_EQ(withLength.events, Asked({kAnswer, "size:5"}));
  EXPECT_LT(withLength.took, 1500ms);
  const auto withoutLength = Query(Raw("HTTP/1.1 301 Moved\r\nLocation:\r\n\r\n"));
  EXPECT_EQ(withoutLength.events, Asked({"status:Неизвестная ошибка! Код: 301."}));
  EXPECT_LT(withoutLength.took, 1500ms);
}

// The length of an earlier head (an interim answer) is not the final head's.
TEST_F(HttpQuery, EachHeadKeepsItsOwnLength) {
  const auto interim = Query(Raw("HTTP/1.1 100 Continue\r\nContent-Length: 7\r\n\r\n"
                                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"));
  EXPECT_EQ(interim.events, Asked({"status:Неизвестная ошибка! Код: 200."}));
  // A header line that merely starts like a status line starts no new response
  // (curl takes "HTTP/2-Odd" as a header name).
  const auto odd = Query(Raw("HTTP/1.1 200 OK\r\nContent-Length: 9\r\nHTTP/2-Odd: x\r\n\r\n"));
  EXPECT_EQ(odd.events, Asked({kAnswer, "size:9"}));
}

// Last-Modified is an HTTP date, whose year has four digits: a later one is no date
// (it could not be written as one either), nor is one curl cannot read.
TEST_F(HttpQuery, ALastModifiedDateIsOneAnHttpDateCanTell) {
  struct Case {
    const char* date;
    std::optional<std::int64_t> seconds;
  };
  const Case cases[] = {
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
      {"Sat, 01 Jan 10000 00:00:00 GMT", std::nullopt},
      {"Mon, 01 Jan 99999 00:00:00 GMT", std::nullopt},
      {"yesterday", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result =
        Query(Raw(std::string("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nLast-Modified: ") + c.date + "\r\n\r\n"));
    EXPECT_EQ(result.events, Asked({kAnswer, "size:3"})) << c.date;
    EXPECT_EQ(result.report.facts.lastModified, c.seconds) << c.date;
  }
}

// Over HTTP an encoded control byte stays encoded on the wire: the address is asked.
TEST_F(HttpQuery, EncodedControlBytesInAWebAddressAreAsked) {
  const auto result = Query(s_server->Url("http", "/a%0Ab"));
  EXPECT_EQ(result.events, Asked({"status:Файл не найден!"}));
}

// A head whose header lines never end: fast, curl itself refuses it once it grows
// too large; slow (4 bytes a second), the stall timeout would end it (header bytes
// are no progress for curl), and here, with a stall timeout longer than the
// deadline, the query's deadline ends it.
TEST_F(HttpQuery, AHeadThatNeverEndsEndsTheQuery) {
  const auto fast = Query(s_server->Url("http", "/endless-head"));
  EXPECT_EQ(fast.events, Asked({kConnectionFailed}, false));
  EXPECT_LT(fast.took, 1500ms);

  InternetOptions deadlineFirst = RecordingView::Quick();
  deadlineFirst.stallTimeout = 10s;
  deadlineFirst.queryDeadline = 1500ms;
  const auto slow = Query(s_server->Url("http", "/endless-head?pause=0.25"), deadlineFirst);
  EXPECT_EQ(slow.events, Asked({kConnectionFailed}, false));
  EXPECT_GE(slow.took, 1400ms);
  EXPECT_LT(slow.took, 4s);
}

TEST_F(HttpQuery, FollowsRedirectsButNotForever) {
  const auto toFile = Query(s_server->Url("http", "/redirect/" + Base64Url("/file/4096")));
  EXPECT_EQ(toFile.events, Asked({kAnswer, "size:4 096"}));

  const auto chain = Query(s_server->Url("http", "/redirect/" + Base64Url("/redirect/" + Base64Url("/file/7"))));
  EXPECT_EQ(chain.events, Asked({kAnswer, "size:7"}));

  const auto loop = Query(s_server->Url("http", "/loop"));
  EXPECT_EQ(loop.events, Asked({kConnectionFailed}, false));
  EXPECT_EQ(loop.outcome, SizeQueryOutcome::NoSize);
}

TEST_F(HttpQuery, AsksWithAGetThatNamesTheProgram) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/requests.log";
  {
    auto server = TestServer::Http("http", log);
    EXPECT_EQ(Query(server->Url("http", "/file/10")).outcome, SizeQueryOutcome::SizeShown);
  }
  const std::string request = FileText(log);
  EXPECT_NE(request.find("GET /file/10 HTTP/1.1"), std::string::npos) << request;
  EXPECT_NE(request.find("User-Agent: Quorvane\\r\\n"), std::string::npos) << request;
  std::filesystem::remove_all(folder);
}

// The GET ends at the head, but a server goes on sending the body until the connection
// closes; the query must keep what can arrive in the meantime small, whatever the file's
// size. The server counts the body bytes that really left it (the kernel's count). A
// head far larger than that bound still arrives whole.
TEST(HttpQueryBytes, TheBodyThatCrossesBeforeTheCloseIsBounded) {
  // Two 4 KiB windows cross at most (about 10 KiB seen); the 8 KiB buffer before let 20 KiB.
  constexpr std::uint64_t kBound = 16 * 1024;
  struct Case {
    const char* path;
    const char* size;
  };
  const Case cases[] = {
      {"/file/1048576", "size:1 048 576"},
      {"/file/5000000000", "size:5 000 000 000"},
      {"/file/5000000001?head=102400", "size:5 000 000 001"},
  };
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/requests.log";
  auto server = TestServer::Http("http", log);
  for (const auto& c : cases) {
    const auto result = Query(server->Url("http", c.path));
    EXPECT_EQ(result.events, Asked({kAnswer, c.size})) << c.path;

    // The server writes its count once the client has gone, which the query's end makes so.
    const std::string path = std::string(c.path).substr(0, std::string(c.path).find('?'));
    const std::string mark = "BODY SENT " + path + " ";
    std::optional<std::uint64_t> sent;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !sent && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
      std::istringstream lines(FileText(log));
      for (std::string line; std::getline(lines, line);)
        if (line.rfind(mark, 0) == 0) sent = std::stoull(line.substr(mark.size()));
    }
    ASSERT_TRUE(sent) << c.path << ": the server never counted its body";
    EXPECT_LE(*sent, kBound) << c.path;
  }
  std::filesystem::remove_all(folder);
}

TEST(SizeQuery, NoAddressNoRequest) {
  struct Case {
    const char* address;
    Events events;
    SizeQueryOutcome outcome;
  };
  const Case cases[] = {
      {"", {"status:Неправильный формат адреса!"}, SizeQueryOutcome::BadAddress},
      {"WWW.example.com", {"status:Неправильный формат адреса!"}, SizeQueryOutcome::BadAddress},
      {"example.com", {"status:Неправильный формат адреса!"}, SizeQueryOutcome::BadAddress},
      {"ftp://127.0.0.1/a%0D%0ADELE%20b", {"status:Неправильный формат адреса!"}, SizeQueryOutcome::BadAddress},
      // Other schemes are accepted and left alone: the buttons blink, nothing else.
      {"https://127.0.0.1:1/", {"buttons:off", "buttons:on"}, SizeQueryOutcome::OtherService},
      {"file:///etc/passwd", {"buttons:off", "buttons:on"}, SizeQueryOutcome::OtherService},
  };
  for (const auto& c : cases) {
    const auto result = Query(c.address);
    EXPECT_EQ(result.events, c.events) << c.address;
    EXPECT_EQ(result.outcome, c.outcome) << c.address;
  }
}

TEST(SizeQuery, ASecondQueryWhileOneRunsIsRefusedWithoutATrace) {
  RecordingView view("http://127.0.0.1:1/");
  ASSERT_TRUE(view.TryBeginQuery());
  EXPECT_EQ(QuerySizeThread(view, view.Request()), SizeQueryOutcome::Refused);
  EXPECT_TRUE(view.Recorded().empty());
  view.EndQuery();
  EXPECT_EQ(QuerySizeThread(view, view.Request()), SizeQueryOutcome::NoSize) << "the guard is free again";
}

TEST(SizeQuery, NoServerOrASilentOneEndsInAConnectionFailure) {
  const auto refused = Query("http://127.0.0.1:1/file");
  EXPECT_EQ(refused.events, Asked({kConnectionFailed}, false));

  auto silent = TestServer::Http("silent");
  for (const char* scheme : {"http", "ftp"}) {
    const auto result = Query(silent->Url(scheme, "/file"));
    EXPECT_EQ(result.events, Asked({kConnectionFailed}, false)) << scheme;
    EXPECT_GE(result.took, 1500ms) << scheme;
    EXPECT_LT(result.took, 10s) << scheme;
  }
}

// The cancel wakes the transfer: the query ends at once, not at curl's next
// progress call (about a second later).
TEST(SizeQuery, CancellingEndsAQueryThatWouldWaitLong) {
  auto silent = TestServer::Http("silent");
  InternetOptions patient;  // the real 30 s timeouts
  for (const char* scheme : {"http", "ftp"}) {
    auto view = std::make_shared<RecordingView>(silent->Url(scheme, "/file"), patient);
    std::thread worker([view] { QuerySizeThread(*view, view->Request()); });
    std::this_thread::sleep_for(300ms);
    const auto cancelled = std::chrono::steady_clock::now();
    view->CancelQuery();
    worker.join();
    const auto took = std::chrono::steady_clock::now() - cancelled;
    EXPECT_LT(took, 300ms) << scheme;
    std::printf("%s query ended %.1f ms after the cancel\n", scheme,
                std::chrono::duration<double, std::milli>(took).count());
    ASSERT_TRUE(view->TryBeginQuery()) << "the guard is released after a cancelled query";
  }
}

// A port on 127.0.0.1 whose listen queue is full and never served: a connect to it stays
// unanswered (the kernel drops its SYN), so a query hangs in its connect.
class FullListenQueue {
 public:
  FullListenQueue() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 0);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // A queue of length 0 holds one connection; the second waits unanswered as well.
    for (int& filler : m_fillers) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    std::this_thread::sleep_for(50ms);
  }
  ~FullListenQueue() {
    for (int filler : m_fillers) close(filler);
    close(m_listener);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/file"; }

 private:
  int m_listener = -1;
  int m_fillers[2] = {-1, -1};
  int m_port = 0;
};

// A cancel while the connect is still under way ends the query at once. curl then closes
// the socket it never connected by itself, and the cancel must not touch that descriptor.
TEST(SizeQuery, ACancelEndsAConnectThatIsNeverAnswered) {
  FullListenQueue unanswered;
  InternetOptions patient;
  auto view = std::make_shared<RecordingView>(unanswered.Url(), patient);
  std::thread worker([view] { QuerySizeThread(*view, view->Request()); });
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(view->Recorded(), (Events{"buttons:off", "size:", kConnecting})) << "still connecting";
  const auto cancelled = std::chrono::steady_clock::now();
  view->CancelQuery();
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 300ms);
  EXPECT_EQ(view->Recorded(), Asked({kConnectionFailed}, false));
}

// A cancel that comes before the query is kept, and the query asks nothing.
TEST(SizeQuery, ACancelBeforeTheQueryEndsItBeforeItAsks) {
  auto silent = TestServer::Http("silent");
  InternetOptions patient;
  RecordingView view(silent->Url("http", "/file"), patient);
  view.CancelQuery();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QuerySizeThread(view, view.Request()), SizeQueryOutcome::NoSize);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(view.Recorded(), Asked({kConnectionFailed}, false));
}

// A new language may be loaded while a query reads its texts.
TEST(SizeQuery, LanguageReloadWhileQuerying) {
  auto server = TestServer::Http();
  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/en.lng") << "1003=Connecting...\n1005=Connected.\n1012=Answer received.\n";
  std::ofstream(folder + "/de.lng") << "1003=Verbinde...\n1005=Verbunden.\n1012=Antwort erhalten.\n";

  auto view = std::make_shared<RecordingView>(server->Url("http", "/file/99"));
  view->m_texts.SetLanguageFolder(folder);
  ASSERT_TRUE(view->m_texts.LoadLanguageFile("en.lng", false));
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 0; i < 20; ++i) QuerySizeThread(*view, view->Request());
    stop = true;
  });
  for (int i = 0; !stop; ++i) view->m_texts.LoadLanguageFile(i % 2 ? "en.lng" : "de.lng", false);
  worker.join();

  const std::set<std::string> allowed = {"buttons:off", "buttons:on", "size:", "size:99",
                                         "status:Connecting...", "status:Connected.", "status:Answer received.",
                                         "status:Verbinde...", "status:Verbunden.", "status:Antwort erhalten."};
  const auto events = view->Recorded();
  EXPECT_EQ(events.size(), 20u * 7u);
  for (const auto& event : events) EXPECT_TRUE(allowed.count(event)) << event;
  std::filesystem::remove_all(folder);
}

class FtpQuery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = MakeTempFolder();
    namespace fs = std::filesystem;
    fs::create_directories(s_root + "/sub");
    fs::create_directories(s_root + "/empty");
    std::ofstream(s_root + "/hello.txt") << "hello";
    std::ofstream(s_root + "/my file.txt") << "spaced";
    std::ofstream(s_root + "/sub/only.bin") << std::string(1500, 'x');
    fs::resize_file((std::ofstream(s_root + "/big.iso"), s_root + "/big.iso"), 5000000000ull);
    s_server = TestServer::Ftp(s_root, {"--user", "bob", "--password", "s:cret"}).release();
  }
  static void TearDownTestSuite() {
    delete s_server;
    std::filesystem::remove_all(s_root);
  }
  static std::string Url(const std::string& path) { return s_server->Url("ftp", path); }

  static std::string s_root;
  static TestServer* s_server;
};
std::string FtpQuery::s_root;
TestServer* FtpQuery::s_server = nullptr;

TEST_F(FtpQuery, ShowsTheSizeOfTheListedEntry) {
  const std::string port = std::to_string(s_server->Port());
  struct Case {
    std::string address;
    std::vector<std::string> verdict;
  };
  const Case cases[] = {
      {Url("/hello.txt"), {kAnswer, "size:5"}},
      {Url("/big.iso"), {kAnswer, "size:5 000 000 000"}},
      {Url("/my%20file.txt"), {kAnswer, "size:6"}},
      {"ftp://bob:s%3Acret@127.0.0.1:" + port + "/hello.txt", {kAnswer, "size:5"}},
      {Url("/empty"), {"status:Ошибка при запросе размера. Код ошибки: 2"}},
      {Url("/missing"), {"status:Ошибка при запросе размера. Код ошибки: 550"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.address).events, Asked(c.verdict)) << c.address;
}

// ";type=i" (and a, d) picks curl's transfer type; it is no part of the path to list.
// A folder has no size: not the size of its first entry, nor one asked another way.
TEST_F(FtpQuery, AFolderGetsTheFolderVerdict) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/commands.log";
  {
    auto server = TestServer::Ftp(s_root, {"--log", log});
    for (const char* path : {"/sub", "/sub/", "/", "/empty/"}) {
      const auto result = Query(server->Url("ftp", path), RecordingView::Quick(), true);
      EXPECT_EQ(result.events, Asked({kFolder})) << path;
      EXPECT_EQ(result.outcome, SizeQueryOutcome::Folder) << path;
      EXPECT_FALSE(result.report.size) << path;
    }
  }
  EXPECT_EQ(FileText(log).find("SIZE"), std::string::npos) << FileText(log);
  std::filesystem::remove_all(folder);
}

// vsftpd lists a folder's entries without "." and "..", a subfolder first when its name
// sorts first; it is asked by the real absolute path.
TEST(FtpFolderOnVsftpd, AFolderGetsTheFolderVerdictAndAFileItsSize) {
  const std::string root = MakeTempFolder();
  const std::string work = MakeTempFolder();
  namespace fs = std::filesystem;
  fs::create_directories(root + "/pub/a-sub");
  std::ofstream(root + "/pub/b.bin") << std::string(1234, 'x');
  fs::create_directories(root + "/files");
  std::ofstream(root + "/files/c.bin") << std::string(77, 'x');
  auto server = TestServer::Vsftpd(root, work);
  struct Case {
    std::string path;
    std::vector<std::string> verdict;
    SizeQueryOutcome outcome;
  };
  const Case cases[] = {
      {root + "/pub", {kFolder}, SizeQueryOutcome::Folder},  // its first entry is a folder
      {root + "/files", {kFolder}, SizeQueryOutcome::Folder},  // its first entry is a file
      {root + "/pub/", {kFolder}, SizeQueryOutcome::Folder},
      {root + "/pub/b.bin", {kAnswer, "size:1 234"}, SizeQueryOutcome::SizeShown},
      {root + "/files/c.bin", {kAnswer, "size:77"}, SizeQueryOutcome::SizeShown},
  };
  for (const auto& c : cases) {
    const auto result = Query(server->Url("ftp", c.path));
    EXPECT_EQ(result.events, Asked(c.verdict)) << c.path;
    EXPECT_EQ(result.outcome, c.outcome) << c.path;
  }
  server.reset();
  fs::remove_all(root);
  fs::remove_all(work);
}

TEST_F(FtpQuery, ATypeSuffixIsNotListed) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/commands.log";
  {
    auto server = TestServer::Ftp(s_root, {"--log", log});
    for (const char* type : {";type=i", ";type=a", ";type=d"})
      EXPECT_EQ(Query(server->Url("ftp", std::string("/hello.txt") + type)).events, Asked({kAnswer, "size:5"}))
          << type;
  }
  const std::string commands = FileText(log);
  EXPECT_NE(commands.find("LIST /hello.txt'"), std::string::npos) << commands;
  EXPECT_EQ(commands.find("type="), std::string::npos) << commands;
  std::filesystem::remove_all(folder);
}

// A cancel between the login and the listing is seen: no LIST is sent.
TEST_F(FtpQuery, ACancelBetweenTransfersIsSeen) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/commands.log";
  {
    auto server = TestServer::Ftp(s_root, {"--log", log});
    RecordingView view(server->Url("ftp", "/hello.txt"));
    view.m_cancelOnStatus = kConnected.substr(std::string("status:").size());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(QuerySizeThread(view, view.Request()), SizeQueryOutcome::NoSize);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(view.Recorded(), Asked({kConnectionFailed}));
  }
  const std::string commands = FileText(log);
  EXPECT_NE(commands.find("PASS"), std::string::npos) << commands;
  EXPECT_EQ(commands.find("LIST"), std::string::npos) << commands;
  std::filesystem::remove_all(folder);
}

TEST_F(FtpQuery, AWrongPasswordIsAConnectionFailure) {
  const std::string address = "ftp://bob:wrong@127.0.0.1:" + std::to_string(s_server->Port()) + "/hello.txt";
  EXPECT_EQ(Query(address).events, Asked({kConnectionFailed}, false));
}

// The first entry of a listing in each server's form: the file itself gives its size;
// a folder, or an entry named otherwise than the path (something inside a folder), is a
// folder; a line that tells no size, or one without its line end, gives none.
TEST(FtpListing, ReadsTheFirstEntryOfOtherServersListings) {
  const std::string root = MakeTempFolder();
  const std::string noEntry = kListingError + "2";
  const std::string noSizeFact = kListingError + "61";
  struct Case {
    const char* path;
    const char* listing;
    std::vector<std::string> verdict;
  };
  const Case cases[] = {
      // Unix, with and without the group column, a bare name or the path's folder with it
      {"/no-group.bin", "total 8\r\n-rw-r--r-- 1 owner 77 Feb 29 2024 no-group.bin\r\n", {kAnswer, "size:77"}},
      {"/pub/x", "-rw-r--r-- 1 u g 77 Feb 29 2024 pub/x\r\n", {kAnswer, "size:77"}},
      {"/pub/x", "-rw-r--r-- 1 u g 77 Feb 29 2024 /pub/x\r\n", {kAnswer, "size:77"}},
      {"/pub", "drwxr-xr-x 2 u g 4096 Mar 15 12:34 sub\r\n-rw-r--r-- 1 u g 5 Mar 15 12:34 a\r\n", {kFolder}},
      {"/pub", "-rw-r--r-- 1 u g 77 Feb 29 2024 a.bin\r\n", {kFolder}},
      {"/pub", "-rw-r--r-- 1 u g 77 Feb 29 2024 pub/a.bin\r\n", {kFolder}},
      {"/pub/", "-rw-r--r-- 1 u g 77 Feb 29 2024 pub\r\n", {kFolder}},
      // DOS/IIS
      {"/file.txt", "01-16-02  11:14AM                 1234 file.txt\r\n01-16-02  11:14AM 99 b\r\n",
       {kAnswer, "size:1 234"}},
      {"/pub", "01-16-02  11:14AM       <DIR>          sub\r\n", {kFolder}},
      {"/pub", "01-16-02  11:14AM                 1234 file.txt\r\n", {kFolder}},
      // EPLF
      {"/RFCEPLF", "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF\r\n", {kAnswer, "size:10 376"}},
      {"/pub", "+i8388621.29609,m824255902,/,\tsub\r\n", {kFolder}},
      {"/pub", "+i8388621.44468,m839956783,r,s10376,\tRFCEPLF\r\n", {kFolder}},
      {"/file.bin", "+m123,r,\tfile.bin\r\n", {noSizeFact}},
      {"/name", "+\tname\r\n", {noSizeFact}},
      // no entry, and lines whose line end never came
      {"/x", "total 0\r\n", {noEntry}},
      {"/x", "+i1,r,s99,\tx", {noEntry}},
      {"/x", "+\tx", {noEntry}},
      {"/x", "-rw-r--r-- 1 u g 77 Feb 29 2024 x", {noEntry}},
  };
  const std::string listing = root + "/listing";
  auto server = TestServer::Ftp(root, {"--canned-list", listing});
  for (const auto& c : cases) {
    std::ofstream(listing, std::ios::binary | std::ios::trunc) << c.listing;
    EXPECT_EQ(Query(server->Url("ftp", c.path)).events, Asked(c.verdict)) << c.path << " listing " << c.listing;
  }
  std::filesystem::remove_all(root);
}

// Bytes that are no listing and never end a line give no size, whatever they hold.
TEST(FtpListing, BytesWithoutALineEndNeverGiveASize) {
  const std::string root = MakeTempFolder();
  const std::string listing = root + "/listing";
  auto server = TestServer::Ftp(root, {"--canned-list", listing});
  std::mt19937 random(26);
  for (int run = 0; run < 12; ++run) {
    // Half of them look like EPLF: "+", facts, a tab and a name.
    std::string bytes = run % 2 ? "+" : "";
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(byte(random));
    if (run % 2) bytes.insert(bytes.size() / 2, "\t");
    // The test server sends a listing as text: a CR would go out as a line end.
    std::replace_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::ofstream(listing, std::ios::binary | std::ios::trunc) << bytes;
    const auto result = Query(server->Url("ftp", "/x"));
    EXPECT_EQ(result.events, Asked({kListingError + "2"})) << "run " << run;
    EXPECT_FALSE(result.report.size) << "run " << run;
  }
  std::filesystem::remove_all(root);
}

// Listings that never end, and a data connection that never comes: each ends the
// query with 1013, and the buttons come back. Short limits keep the test fast.
TEST(FtpListing, AListingThatNeverEndsEndsTheQuery) {
  const std::string root = MakeTempFolder();
  struct Case {
    const char* mode;
    std::string verdict;
    std::chrono::milliseconds atLeast;
    std::chrono::milliseconds below;
  };
  const Case cases[] = {
      // 64 KiB of lines that are no entry: read no further (ENOENT, at once)
      {"endless-fast", kListingError + "2", 0ms, 1500ms},
      // 2 bytes a second never stalls, but the query's deadline (3 s) ends it (curl: 28, timeout)
      {"endless-slow", kListingError + "28", 2500ms, 5s},
      // an active-mode server that says 150 and never connects: the stall timeout (2 s; curl: 12)
      {"never-connect", kListingError + "12", 1500ms, 4s},
      // a server that says 150, opens the data connection, holds it silent and closes the
      // control connection: at once, not at the stall timeout (curl: 56, receive failure)
      {"close-after-150", kListingError + "56", 0ms, 1000ms},
  };
  for (const auto& c : cases) {
    auto server = TestServer::Ftp(root, {"--list-mode", c.mode});
    const auto result = Query(server->Url("ftp", "/x"), RecordingView::ShortDeadline());
    EXPECT_EQ(result.events, Asked({c.verdict})) << c.mode;
    EXPECT_GE(result.took, c.atLeast) << c.mode;
    EXPECT_LT(result.took, c.below) << c.mode;
  }
  std::filesystem::remove_all(root);
}

// A web address that sends the client on to FTP is asked as that FTP address would be:
// in active mode, with LIST, never fetching the file; a folder there is a folder.
TEST_F(FtpQuery, AnHttpRedirectToFtpIsAskedAsAnFtpAddress) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/commands.log";
  auto ftp = TestServer::Ftp(s_root, {"--log", log});
  auto web = TestServer::Http();
  struct Case {
    std::string path;
    std::vector<std::string> verdict;
    SizeQueryOutcome outcome;
  };
  const Case cases[] = {
      {"/big.iso", {kAnswer, "size:5 000 000 000"}, SizeQueryOutcome::SizeShown},
      {"/my%20file.txt", {kAnswer, "size:6"}, SizeQueryOutcome::SizeShown},
      {"/sub", {kFolder}, SizeQueryOutcome::Folder},
      {"/missing", {kListingError + "550"}, SizeQueryOutcome::NoSize},
  };
  for (const auto& c : cases) {
    const std::string target = ftp->Url("ftp", c.path);
    const auto result = Query(web->Url("http", "/redirect/" + Base64Url(target)));
    EXPECT_EQ(result.events, Asked(c.verdict)) << c.path;
    EXPECT_EQ(result.outcome, c.outcome) << c.path;
    EXPECT_EQ(result.report.facts.finalAddress, target) << c.path;
  }
  ftp.reset();
  const std::string commands = FileText(log);
  for (const char* listed : {"LIST /big.iso'", "LIST /my file.txt'", "LIST /sub'", "LIST /missing'"})
    EXPECT_NE(commands.find(listed), std::string::npos) << listed << "\n" << commands;
  EXPECT_NE(commands.find("EPRT"), std::string::npos) << commands;
  for (const char* never : {"RETR", "PASV", "EPSV"}) EXPECT_EQ(commands.find(never), std::string::npos) << never;
  std::filesystem::remove_all(folder);
}

namespace {

const std::string kAnotherWay = "status:Размер не сообщён. Запрос другим способом...";

// How many requests of a server's log asked for a byte range.
int RangeRequests(const std::string& log) {
  const std::string text = FileText(log);
  int count = 0;
  for (auto at = text.find("Range: bytes=0-0"); at != std::string::npos; at = text.find("Range: bytes=0-0", at + 1))
    ++count;
  return count;
}

}  // namespace

// Asked for another way, a 2xx without a readable length is asked once more for its
// first byte; only a 206 with the total or a 200 with a length changes the verdict.
TEST(SizeAnotherWay, AnHttpServerIsAskedForTheFirstByteOnlyWhenItGaveNoLength) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n";
  const std::string closeDelimited = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nthe body until the close";
  const auto partial = [](const std::string& range) {
    return "HTTP/1.1 206 Partial Content\r\nContent-Range: " + range + "\r\nContent-Length: 1\r\n\r\nx";
  };
  const std::string unknown200 = "status:Неизвестная ошибка! Код: 200.";
  const std::vector<std::string> gigabytes = {kAnotherWay, kAnswer, "size:5 000 000 000"};
  struct Case {
    const char* name;
    std::string first, second;  // the answers without and with a Range header
    bool asks;
    std::vector<std::string> verdict;
    int rangeRequests;
  };
  const Case cases[] = {
      {"chunked, then 206 with the total", chunked, partial("bytes 0-0/5000000000"), true, gigabytes, 1},
      {"close-delimited, then 206", closeDelimited, partial("bytes 0-0/5000000000"), true, gigabytes, 1},
      {"the largest total", chunked, partial("bytes 0-0/18446744073709551615"), true,
       {kAnotherWay, kAnswer, "size:18 446 744 073 709 551 615"}, 1},
      {"an unknown total", chunked, partial("bytes 0-0/*"), true, {kAnotherWay, unknown200}, 1},
      {"a total with junk", chunked, partial("bytes 0-0/12abc"), true, {kAnotherWay, unknown200}, 1},
      {"a negative total", chunked, partial("bytes 0-0/-5"), true, {kAnotherWay, unknown200}, 1},
      {"a total of 2^64", chunked, partial("bytes 0-0/18446744073709551616"), true, {kAnotherWay, unknown200}, 1},
      {"206 without Content-Range", chunked, "HTTP/1.1 206 Partial Content\r\nContent-Length: 1\r\n\r\nx", true,
       {kAnotherWay, unknown200}, 1},
      {"200 with a length", chunked, "HTTP/1.1 200 OK\r\nContent-Length: 77\r\n\r\n", true,
       {kAnotherWay, kAnswer, "size:77"}, 1},
      {"another status", chunked, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Length: 0\r\n\r\n", true,
       {kAnotherWay, unknown200}, 1},
      {"a 204 first", "HTTP/1.1 204 No Content\r\n\r\n", partial("bytes 0-0/9"), true,
       {kAnotherWay, kAnswer, "size:9"}, 1},
      {"not asked for", chunked, partial("bytes 0-0/5000000000"), false, {unknown200}, 0},
      {"a length: never asked again", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", partial("bytes 0-0/99"), true,
       {kAnswer, "size:12"}, 0},
      {"a 404: never asked again", "HTTP/1.1 404 Not Found\r\n\r\n", partial("bytes 0-0/99"), true,
       {"status:Файл не найден!"}, 0},
      {"a 503: never asked again", "HTTP/1.1 503 Busy\r\n\r\n", partial("bytes 0-0/99"), true,
       {"status:Ошибка сервера!"}, 0},
  };
  const std::string folder = MakeTempFolder();
  for (const Case& c : cases) {
    const std::string log = folder + "/" + std::to_string(&c - cases) + ".log";
    auto server = TestServer::Http("http", log);
    const std::string address = server->Url("http", "/ranged/" + Base64Url(c.first) + "/" + Base64Url(c.second));
    EXPECT_EQ(Query(address, RecordingView::Quick(), c.asks).events, Asked(c.verdict)) << c.name;
    server.reset();
    EXPECT_EQ(RangeRequests(log), c.rangeRequests) << c.name;
  }
  std::filesystem::remove_all(folder);
}

// The second request goes to where the first one ended, and a range answer whose head
// never ends leaves the first verdict, under the same bounds as any head.
TEST(SizeAnotherWay, TheFirstByteIsAskedOfTheFinalAddressUnderTheSameBounds) {
  const std::string folder = MakeTempFolder();
  const std::string log = folder + "/requests.log";
  auto server = TestServer::Http("http", log);
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string final = "/ranged/" + Base64Url(chunked) + "/" +
                            Base64Url("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/4096\r\n\r\nx");
  const auto redirected =
      Query(server->Url("http", "/redirect/" + Base64Url(server->Url("http", final))), RecordingView::Quick(), true);
  EXPECT_EQ(redirected.events, Asked({kAnotherWay, kAnswer, "size:4 096"}));

  const auto endless = Query(server->Url("http", "/ranged/" + Base64Url(chunked) + "/endless"),
                             RecordingView::ShortDeadline(), true);
  EXPECT_EQ(endless.events, Asked({kAnotherWay, "status:Неизвестная ошибка! Код: 200."}));
  EXPECT_LT(endless.took, 5s);
  server.reset();

  // One range request for each query, and the redirect was not asked for a range.
  EXPECT_EQ(RangeRequests(log), 2);
  const std::string requests = FileText(log);
  const auto redirect = requests.find("GET /redirect/");
  ASSERT_NE(redirect, std::string::npos);
  EXPECT_EQ(requests.substr(redirect, requests.find('\n', redirect) - redirect).find("Range:"), std::string::npos);
  std::filesystem::remove_all(folder);
}

// A listing without an entry for the path: asked for another way, the same connection
// asks SIZE; only a "213 N" reply gives a size.
TEST(SizeAnotherWay, AnFtpServerIsAskedForTheSizeWhenTheListingHasNoEntry) {
  const std::string root = MakeTempFolder();
  std::ofstream(root + "/x", std::ios::binary) << std::string(4242, 'x');
  std::ofstream(root + "/empty-listing", std::ios::binary) << "total 0\r\n";
  std::ofstream(root + "/listing", std::ios::binary) << "-rw-r--r-- 1 owner group 77 Feb 29 2024 x\r\n";
  std::ofstream(root + "/eplf-listing", std::ios::binary) << "+m123,r,\tx\r\n";
  const std::string noEntry = "status:Ошибка при запросе размера. Код ошибки: 2";
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> serverOptions;
    bool asks;
    std::vector<std::string> verdict;
    bool sizeAsked;
    int logins = 1;  // a listing cut at its first entry costs curl the connection
  };
  const Case cases[] = {
      {"no entry, SIZE answers", "/x", {"--canned-list", root + "/empty-listing"}, true,
       {kAnotherWay, kAnswer, "size:4 242"}, true},
      {"an entry without a size fact, SIZE answers", "/x", {"--canned-list", root + "/eplf-listing"}, true,
       {kAnotherWay, kAnswer, "size:4 242"}, true, 2},
      {"no entry, SIZE refused (550)", "/gone", {"--canned-list", root + "/empty-listing"}, true,
       {kAnotherWay, noEntry}, true},
      {"no entry, SIZE says junk", "/x", {"--canned-list", root + "/empty-listing", "--size-reply", "213 12abc"},
       true, {kAnotherWay, noEntry}, true},
      {"no entry, SIZE beyond 64 bits", "/x",
       {"--canned-list", root + "/empty-listing", "--size-reply", "213 18446744073709551616"}, true,
       {kAnotherWay, noEntry}, true},
      {"not asked for", "/x", {"--canned-list", root + "/empty-listing"}, false, {noEntry}, false},
      {"an entry with its size: never asked", "/x", {"--canned-list", root + "/listing"}, true,
       {kAnswer, "size:77"}, false},
  };
  for (const Case& c : cases) {
    const std::string log = root + "/" + std::to_string(&c - cases) + ".log";
    std::vector<std::string> options = c.serverOptions;
    options.insert(options.end(), {"--log", log});
    auto server = TestServer::Ftp(root, options);
    EXPECT_EQ(Query(server->Url("ftp", c.path), RecordingView::Quick(), c.asks).events, Asked(c.verdict)) << c.name;
    server.reset();
    const std::string commands = FileText(log);
    EXPECT_EQ(commands.find("SIZE " + c.path) != std::string::npos, c.sizeAsked) << c.name << ": " << commands;
    if (c.sizeAsked) EXPECT_LT(commands.find("TYPE I"), commands.find("SIZE ")) << c.name;
    // The same connection where curl kept it: one login only.
    int logins = 0;
    for (auto at = commands.find("USER"); at != std::string::npos; at = commands.find("USER", at + 1)) ++logins;
    EXPECT_EQ(logins, c.logins) << c.name;
  }
  std::filesystem::remove_all(root);
}
