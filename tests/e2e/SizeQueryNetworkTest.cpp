#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "TestServers.h"
#include "localisation/LanguageTable.h"
#include "query/FileSizeFormat.h"
#include "query/QuerySizeThread.h"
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

  std::string ReadAddress() override { return m_address; }
  void SetStatusText(const std::string& text) override { Record("status:" + text); }
  void SetSizeText(const std::string& text) override { Record("size:" + text); }
  void ShowFileSize(std::uint64_t size) override { Record("size:" + FormatFileSize(size, true)); }
  void SetQueryButtonsEnabled(bool enabled) override { Record(enabled ? "buttons:on" : "buttons:off"); }
  const LanguageTable& LanguageTexts() const override { return m_texts; }
  InternetOptions ConnectionOptions() const override { return m_options; }

  Events Recorded() {
    std::lock_guard lock(m_lock);
    return m_events;
  }
  LanguageTable m_texts;

 private:
  void Record(std::string event) {
    std::lock_guard lock(m_lock);
    m_events.push_back(std::move(event));
  }

  std::string m_address;
  InternetOptions m_options;
  std::mutex m_lock;
  Events m_events;
};

const std::string kConnecting = "status:Установка соединения...";
const std::string kConnected = "status:Соединение установлено. Запрос размера...";
const std::string kAnswer = "status:Ответ получен.";
const std::string kConnectionFailed = "status:Ошибка соединения!";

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
};

Outcome Query(const std::string& address, InternetOptions options = RecordingView::Quick()) {
  RecordingView view(address, options);
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = QuerySizeThread(view);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return {outcome, view.Recorded(), took};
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
  std::ifstream in(log);
  std::string request((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(request.find("GET /file/10 HTTP/1.1"), std::string::npos) << request;
  EXPECT_NE(request.find("User-Agent: Quorvane\\r\\n"), std::string::npos) << request;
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
  EXPECT_EQ(QuerySizeThread(view), SizeQueryOutcome::Refused);
  EXPECT_TRUE(view.Recorded().empty());
  view.EndQuery();
  EXPECT_EQ(QuerySizeThread(view), SizeQueryOutcome::NoSize) << "the guard is free again";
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

TEST(SizeQuery, CancellingEndsAQueryThatWouldWaitLong) {
  auto silent = TestServer::Http("silent");
  InternetOptions patient;  // the real 30 s timeouts
  auto view = std::make_shared<RecordingView>(silent->Url("http", "/file"), patient);
  const auto start = std::chrono::steady_clock::now();
  std::thread worker([view] { QuerySizeThread(*view); });
  std::this_thread::sleep_for(300ms);
  view->CancelQuery();
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  ASSERT_TRUE(view->TryBeginQuery()) << "the guard is released after a cancelled query";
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
    for (int i = 0; i < 20; ++i) QuerySizeThread(*view);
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
      {Url("/sub"), {kAnswer, "size:1 500"}},  // a folder: its first entry
      {"ftp://bob:s%3Acret@127.0.0.1:" + port + "/hello.txt", {kAnswer, "size:5"}},
      {Url("/empty"), {"status:Ошибка при запросе размера. Код ошибки: 2"}},
      {Url("/missing"), {"status:Ошибка при запросе размера. Код ошибки: 550"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Query(c.address).events, Asked(c.verdict)) << c.address;
}

TEST_F(FtpQuery, AWrongPasswordIsAConnectionFailure) {
  const std::string address = "ftp://bob:wrong@127.0.0.1:" + std::to_string(s_server->Port()) + "/hello.txt";
  EXPECT_EQ(Query(address).events, Asked({kConnectionFailed}, false));
}

TEST(FtpListing, ReadsTheFirstEntryOfOtherServersListings) {
  const std::string root = MakeTempFolder();
  struct Case {
    const char* listing;
    std::vector<std::string> verdict;
  };
  const Case cases[] = {
      {"01-16-02  11:14AM                 1234 file.txt\r\n01-16-02  11:14AM 99 b\r\n", {kAnswer, "size:1 234"}},
      {"+i8388621.44468,m839956783,r,s10376,\tRFCEPLF\r\n", {kAnswer, "size:10 376"}},
      {"total 8\r\n-rw-r--r-- 1 owner 77 Feb 29 2024 no-group.bin\r\n", {kAnswer, "size:77"}},
      {"total 0\r\n", {"status:Ошибка при запросе размера. Код ошибки: 2"}},
  };
  for (const auto& c : cases) {
    std::ofstream(root + "/listing", std::ios::binary | std::ios::trunc) << c.listing;
    auto server = TestServer::Ftp(root, {"--canned-list", root + "/listing"});
    EXPECT_EQ(Query(server->Url("ftp", "/x")).events, Asked(c.verdict)) << c.listing;
  }
  std::filesystem::remove_all(root);
}

// A web address that sends the client on to FTP: there is no HTTP status to read,
// only the length the FTP server reports, and that length is shown.
TEST_F(FtpQuery, AnHttpRedirectToFtpShowsTheFtpSize) {
  auto web = TestServer::Http();
  const auto result = Query(web->Url("http", "/redirect/" + Base64Url(Url("/hello.txt"))));
  EXPECT_EQ(result.events, Asked({kAnswer, "size:5"}));
}
