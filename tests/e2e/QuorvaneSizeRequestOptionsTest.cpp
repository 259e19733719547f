// What a curl user reaches for: time limits, proxy, agent, headers, retries; seen from the
// servers' side.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "QuorvaneSizeRun.h"
#include "TestServers.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kAnswered = "Ответ получен.";
// What a sanitizer adds to a process's start and end (ThreadSanitizer sleeps a second at
// the end of a process that still has threads).
constexpr double kProcessEndSlack = QUORVANE_PROCESS_END_SLACK_MS / 1000.0;

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// An HTTP date `seconds` from now.
std::string HttpDateIn(int seconds) {
  const std::time_t when = std::time(nullptr) + seconds;
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

class QuorvaneSizeRequestOptions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = MakeTempFolder();
    s_http = TestServer::Http("http", s_folder + "/http.log").release();
    s_proxy = TestServer::Proxy(s_folder + "/proxy.log").release();
  }
  static void TearDownTestSuite() {
    delete s_http;
    delete s_proxy;
    std::filesystem::remove_all(s_folder);
  }

  static std::string Http(const std::string& path) { return s_http->Url("http", path); }
  // An address answered `times` times with `answer` and then with a size (4242); `tag`
  // keeps each case's address its own.
  static std::string Busy(int times, const std::string& answer, const std::string& tag) {
    return Http("/busy/" + std::to_string(times) + "/" + Base64Url(answer) + "?case=" + tag);
  }
  static std::string ServerLog() { return FileText(s_folder + "/http.log"); }
  static std::string ProxyLog() { return FileText(s_folder + "/proxy.log"); }

  static std::string s_folder;
  static TestServer* s_http;
  static TestServer* s_proxy;
};
std::string QuorvaneSizeRequestOptions::s_folder;
TestServer* QuorvaneSizeRequestOptions::s_http = nullptr;
TestServer* QuorvaneSizeRequestOptions::s_proxy = nullptr;

}  // namespace

// Each option as the server (or the proxy) sees it, for one address and for a list.
TEST_F(QuorvaneSizeRequestOptions, TheServerSeesWhatTheOptionsSay) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(s_proxy->Port());
  const std::string deadProxy = "http://127.0.0.1:1";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::string> environment;
    std::vector<std::string> seen, unseen;  // in each request's head the server logged
    bool viaProxy;
  };
  const Case cases[] = {
      {"an agent", {"-A", "probe/1.0"}, {}, {"User-Agent: probe/1.0\\r\\n"}, {"Quorvane"}, false},
      {"headers", {"-H", "X-Token: abc", "--header", "Referer: http://mirror.example/"}, {},
       {"X-Token: abc\\r\\n", "Referer: http://mirror.example/\\r\\n", "User-Agent: Quorvane\\r\\n"}, {}, false},
      {"a header taken away", {"-H", "Accept:"}, {}, {"Host: "}, {"Accept:"}, false},
      // The environment's no_proxy still counts, as for curl; the tests run with it "*".
      {"a proxy", {"-x", proxy}, {"no_proxy="}, {"Host: "}, {}, true},
      {"a proxy over the environment's", {"--proxy", proxy}, {"http_proxy=" + deadProxy, "no_proxy="}, {"Host: "}, {},
       true},
      {"no proxy for the server, as the environment says", {"-x", deadProxy}, {"no_proxy=127.0.0.1"}, {"Host: "}, {},
       false},
      {"no proxy for the server", {"-x", deadProxy, "--noproxy", "127.0.0.1"}, {}, {"Host: "}, {}, false},
  };
  for (const bool list : {false, true}) {
    for (const Case& c : cases) {
      const std::string tag = std::string(list ? "list-" : "one-") + std::to_string(&c - cases);
      const std::string address = Http("/file/77?" + tag);
      std::vector<std::string> arguments = c.options;
      arguments.push_back(address);
      if (list) arguments.insert(arguments.end(), {"--total", "--quiet"});
      const auto proxyBefore = ProxyLog().size();
      const auto result = RunSize(arguments, c.environment);
      EXPECT_EQ(result.exitStatus, 0) << c.name << ": " << result.err;
      EXPECT_EQ(result.out.substr(0, 3), list ? "77\t" : "77\n") << c.name;
      // Every request of this address, HEAD and GET alike.
      std::istringstream lines(ServerLog());
      int requests = 0;
      for (std::string line; std::getline(lines, line);) {
        if (line.find("/file/77?" + tag + " ") == std::string::npos) continue;
        ++requests;
        for (const auto& part : c.seen) EXPECT_NE(line.find(part), std::string::npos) << c.name << ": " << line;
        for (const auto& part : c.unseen) EXPECT_EQ(line.find(part), std::string::npos) << c.name << ": " << line;
      }
      EXPECT_GE(requests, 1) << c.name;
      const bool proxied = ProxyLog().substr(proxyBefore).find("/file/77?" + tag) != std::string::npos;
      EXPECT_EQ(proxied, c.viaProxy) << c.name << (list ? " (list)" : "");
    }
  }
}

// --max-time bounds the whole asking of an address: a server that accepts and never
// answers, and a connection that is never accepted (a listen queue that is full).
TEST_F(QuorvaneSizeRequestOptions, TimeLimitsEndAnAddressInTime) {
  const auto silent = TestServer::Http("silent");
  // A listener that never accepts: once its queue is full, a connect waits for ever.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillers.push_back(filler);
  }
  const std::string full = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never";
  const std::string never = silent->Url("http", "/never");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    double seconds;  // the bound the run keeps, give or take half a second
    std::string out;
  };
  const Case cases[] = {
      {"--max-time and a silent server", {"-m", "1", never}, 1, ""},
      {"--max-time=0.5, a list of silent servers", {"--max-time=0.5", never, never, never}, 0.5,
       "\tОшибка соединения!\t" + never + "\n\tОшибка соединения!\t" + never + "\n\tОшибка соединения!\t" + never + "\n"},
      {"--connect-timeout and a connection never accepted", {"--connect-timeout", "0.7", full}, 0.7, ""},
      {"--max-time and a connection never accepted", {"-m", "0.6", full}, 0.6, ""},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    const auto result = RunSize(c.arguments);
    const double took = SecondsSince(start);
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    if (c.out.empty()) EXPECT_TRUE(result.err.ends_with("Ошибка соединения!\n")) << c.name << ": " << result.err;
    EXPECT_GE(took, c.seconds - 0.05) << c.name;
    EXPECT_LT(took, c.seconds + 0.5 + kProcessEndSlack) << c.name;
  }
  for (const int filler : fillers) close(filler);
  close(listener);
}

// --retry asks again only what may pass, waits as the server says (up to a minute) or
// 1 s, 2 s…, and never past --max-time.
TEST_F(QuorvaneSizeRequestOptions, RetriesAskAgainWhatMayPass) {
  const std::string head503 = "HTTP/1.1 503 Busy\r\nRetry-After: 1\r\nContent-Length: 0\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string address;
    std::string out;  // the size, or nothing
    std::string verdict;  // the last line on stderr
    int requests;
    double leastSeconds, mostSeconds;
  };
  const Case cases[] = {
      // First, while its date is still 1 to 2 s away: the date counts from the table's making.
      {"429 with a date", {"--retry", "1"},
       Busy(1, "HTTP/1.1 429 Slow Down\r\nRetry-After: " + HttpDateIn(2) + "\r\nContent-Length: 0\r\n\r\n", "b"),
       "4 242\n", kAnswered, 2, 0.9, 2.9},
      {"503 with Retry-After: 1, then a size", {"--retry", "2"}, Busy(1, head503, "a"), "4 242\n", kAnswered, 2, 1, 1.9},
      {"Retry-After of an hour: no wait", {"--retry", "3"},
       Busy(1, "HTTP/1.1 503 Busy\r\nRetry-After: 3600\r\nContent-Length: 0\r\n\r\n", "c"), "", "Ошибка сервера!", 1, 0,
       0.9},
      {"404 is asked once", {"--retry", "3"}, Busy(3, "HTTP/1.1 404 Gone\r\nContent-Length: 0\r\n\r\n", "d"), "",
       "Файл не найден!", 1, 0, 0.9},
      {"500 twice: 1 s, then 2 s", {"--retry", "2"},
       Busy(2, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", "e"), "4 242\n", kAnswered, 3, 3, 3.9},
      {"no --retry: the verdict stands", {}, Busy(1, head503, "f"), "", "Ошибка сервера!", 1, 0, 0.9},
      {"a wait past --max-time is not begun", {"--retry", "2", "-m", "3"},
       Busy(1, "HTTP/1.1 503 Busy\r\nRetry-After: 5\r\nContent-Length: 0\r\n\r\n", "g"), "", "Ошибка сервера!", 1, 0,
       0.9},
      {"a connection refused", {"--retry", "1"}, "http://127.0.0.1:1/x", "", "Ошибка соединения!", 0, 1, 1.9},
      // Waits too long for the clocks are still waits over a minute.
      {"Retry-After in the year 9999: no wait", {"--retry", "2"},
       Busy(1, "HTTP/1.1 503 Busy\r\nRetry-After: Fri, 31 Dec 9999 23:59:59 GMT\r\nContent-Length: 0\r\n\r\n", "h"), "",
       "Ошибка сервера!", 1, 0, 0.9},
      {"Retry-After of more seconds than 2^64: no wait", {"--retry", "2"},
       Busy(1, "HTTP/1.1 503 Busy\r\nRetry-After: 99999999999999999999\r\nContent-Length: 0\r\n\r\n", "i"), "",
       "Ошибка сервера!", 1, 0, 0.9},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.push_back(c.address);
    const auto start = Clock::now();
    const auto result = RunSize(arguments);
    const double took = SecondsSince(start);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_TRUE(result.err.ends_with(c.verdict + "\n")) << c.name << ": " << result.err;
    const std::string path = c.address.substr(c.address.find("/", 8));
    if (c.requests > 0) EXPECT_EQ(Occurrences(ServerLog(), "GET " + path + " "), c.requests) << c.name;
    EXPECT_GE(took, c.leastSeconds) << c.name;
    EXPECT_LT(took, c.mostSeconds + kProcessEndSlack) << c.name;
  }
}

// In a list, an address whose server asks for rest is asked again the way it was asked
// (HEAD, as a list asks), as often as the address alone is asked (GET): the busy answer to
// the HEAD is the server's, not a HEAD to try again with GET.
TEST_F(QuorvaneSizeRequestOptions, RetriesInAListAskAsOftenAsOneAddress) {
  const std::string tooMany = "HTTP/1.1 429 Slow Down\r\nRetry-After: 1\r\nContent-Length: 0\r\n\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int times;  // busy answers before the size
    std::string answer;
    std::string size, verdict;
    int requests;
    double mostSeconds;
  };
  const Case cases[] = {
      {"429 with Retry-After: 1 twice, then a size", {"--retry", "2"}, 2, tooMany, "4242", kAnswered, 3, 2.9},
      {"503 with Retry-After: 0 thrice", {"--retry", "2"}, 3,
       "HTTP/1.1 503 Busy\r\nRetry-After: 0\r\nContent-Length: 0\r\n\r\n", "", "Ошибка сервера!", 3, 0.9},
      {"429 without Retry-After: 1 s, then 2 s", {"--retry", "2"}, 3,
       "HTTP/1.1 429 Slow Down\r\nContent-Length: 0\r\n\r\n", "", "Ошибка запроса!", 3, 3.9},
      {"a Retry-After past --max-time: the verdict at once", {"--retry", "2", "-m", "3"}, 3,
       "HTTP/1.1 503 Busy\r\nRetry-After: 5\r\nContent-Length: 0\r\n\r\n", "", "Ошибка сервера!", 1, 0.9},
  };
  for (const Case& c : cases) {
    for (const bool list : {false, true}) {
      const std::string tag = std::string(list ? "list-" : "one-") + std::to_string(&c - cases);
      const std::string address = Busy(c.times, c.answer, tag);
      const std::string path = address.substr(address.find("/busy/"));
      std::vector<std::string> arguments = c.options;
      arguments.push_back(address);
      if (list) arguments.push_back(Http("/file/7?" + tag));
      const auto start = Clock::now();
      const auto result = RunSize(arguments);
      const double took = SecondsSince(start);
      const std::string name = std::string(c.name) + (list ? " (list)" : " (alone)");
      if (list)
        EXPECT_EQ(result.out, c.size + "\t" + c.verdict + "\t" + address + "\n7\t" + kAnswered + "\t" +
                                  Http("/file/7?" + tag) + "\n")
            << name;
      else
        EXPECT_TRUE(result.err.ends_with(c.verdict + "\n")) << name << ": " << result.err;
      const std::string log = ServerLog();
      EXPECT_EQ(Occurrences(log, (list ? "HEAD " : "GET ") + path + " "), c.requests) << name;
      EXPECT_EQ(Occurrences(log, (list ? "GET " : "HEAD ") + path + " "), 0) << name;
      EXPECT_LT(took, c.mostSeconds + kProcessEndSlack) << name;
    }
  }
}

// In a list, a rest another address's answer asks for is waited only when it ends before
// --max-time: past it, the verdict the address already has stands, as for its own
// Retry-After, rather than a wait cut at the limit and a request that times out.
TEST_F(QuorvaneSizeRequestOptions, ARestPastMaxTimeLeavesTheServersVerdict) {
  // 0 s: the first address gets 500 twice (HEAD, GET) and waits 1 s; at 1 s again, then 2 s.
  // The second worker holds a slow file until 2 s, then asks the last address, whose
  // server asks for 3 s of rest: until 5 s, past the first address's 4.5 s, within its own
  // 6.5 s. At 3 s the first address ends with its 500 at once.
  const std::string failing = Busy(10, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", "past-a");
  const std::string slow = Http("/file/3?delay=2&past");
  const std::string resting = Busy(2, "HTTP/1.1 503 Busy\r\nRetry-After: 3\r\nContent-Length: 0\r\n\r\n", "past-b");
  const auto start = Clock::now();
  const auto result = RunSize({"--retry", "2", "-m", "4.5", "--parallel", "2", failing, slow, resting});
  const double took = SecondsSince(start);
  EXPECT_EQ(result.out, "\tОшибка сервера!\t" + failing + "\n3\t" + kAnswered + "\t" + slow + "\n\tОшибка сервера!\t" +
                            resting + "\n");
  EXPECT_EQ(result.exitStatus, 1);
  // HEAD and GET at 0 s and at 1 s, nothing at 3 s.
  EXPECT_EQ(Occurrences(ServerLog(), failing.substr(failing.find("/busy/")) + " "), 4);
  // The last address is asked at 2 s and at 5 s; at 8 s its deadline has passed.
  EXPECT_LT(took, 5.9 + kProcessEndSlack);
}

// In a list, a server's Retry-After holds back its other addresses too.
TEST_F(QuorvaneSizeRequestOptions, AServerThatAsksForRestGetsItFromTheWholeList) {
  const std::string resting = Busy(1, "HTTP/1.1 503 Busy\r\nRetry-After: 2\r\nContent-Length: 0\r\n\r\n", "rest");
  const std::string slow = Http("/file/3?delay=0.8&rest");
  const std::string later = Http("/file/5?rest-later");
  ChildProcess size({QUORVANE_SIZE_EXE, "--retry", "1", "--parallel", "2", resting, slow, later},
                    {BuiltInTextsSettings()});
  // From the HEAD that the server answers with its Retry-After, it rests for 2 s; the slow
  // address keeps the second worker for 0.8 s of that.
  const std::string restingGet = "HEAD " + resting.substr(resting.find("/busy/")) + " ";
  const auto waitedFrom = Clock::now();
  while (ServerLog().find(restingGet) == std::string::npos && SecondsSince(waitedFrom) < 20)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1400));
  const std::string soFar = ServerLog();
  EXPECT_NE(soFar.find("/file/3?delay=0.8&rest "), std::string::npos);
  EXPECT_EQ(soFar.find("/file/5?rest-later "), std::string::npos) << "asked while the server rested";
  EXPECT_EQ(size.Finish(std::chrono::seconds(20)), 0);
  EXPECT_EQ(size.Stdout(), "4242\t" + kAnswered + "\t" + resting + "\n3\t" + kAnswered + "\t" + slow + "\n5\t" +
                               kAnswered + "\t" + later + "\n");
}

// Ctrl+C while an address waits to be asked again ends the run at once.
TEST_F(QuorvaneSizeRequestOptions, ASignalEndsAWaitForARetry) {
  const std::string resting = Busy(5, "HTTP/1.1 503 Busy\r\nRetry-After: 30\r\nContent-Length: 0\r\n\r\n", "signal");
  for (const bool list : {false, true}) {
    std::vector<std::string> argv = {QUORVANE_SIZE_EXE, "--retry", "5", resting};
    if (list) argv.push_back("--total");
    ChildProcess size(argv, {BuiltInTextsSettings()});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto sent = Clock::now();
    kill(size.Pid(), SIGINT);
    EXPECT_EQ(size.Finish(std::chrono::seconds(10)), 130);
    EXPECT_LT(SecondsSince(sent) * 1000, QUORVANE_SIGNAL_END_MS) << (list ? "list" : "one address");
  }
}

// An address that is not asked says why on standard error, unless told to be quiet.
TEST_F(QuorvaneSizeRequestOptions, AnAddressNotAskedSaysWhy) {
  const std::string https = "https://127.0.0.1:1/file";
  const std::string gopher = "gopher://127.0.0.1/x";
  const std::string httpsWhy = ": not asked: https addresses are asked only with --https\n";
  const std::string otherWhy = ": not asked: only http and ftp addresses are asked (https ones with --https)\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string err;
  };
  const Case cases[] = {
      {{https}, 3, "quorvane-size: " + https + httpsWhy},
      {{gopher}, 3, "quorvane-size: " + gopher + otherWhy},
      {{"--quiet", gopher}, 3, ""},
      {{https, gopher}, 1, "quorvane-size: " + https + httpsWhy + "quorvane-size: " + gopher + otherWhy},
      {{"--quiet", https, gopher}, 1, ""},
  };
  for (const Case& c : cases) {
    const auto result = RunSize(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.err, c.err) << ::testing::PrintToString(c.arguments);
  }
}

// --language takes the names the settings dialog lists, a path, or <main>.
TEST_F(QuorvaneSizeRequestOptions, LanguageNamesAreThoseOfTheLanguageFolder) {
  const std::string missing = "Языковой файл не найден! Language file not found!\n";
  const std::string own = s_folder + "/own.lng";
  std::ofstream(own) << "1012=Got it.\n";
  struct Case {
    std::string name;
    std::string verdict;  // the last status line
    bool saysMissing;
  };
  const Case cases[] = {
      {"QVN_eng.lng", "Answer received.", false},
      {"<main>", kAnswered, false},
      {own, "Got it.", false},
      {"QVN_none.lng", kAnswered, true},
      {"./QVN_eng.lng", kAnswered, true},  // a path, and none is in the current folder
  };
  for (const Case& c : cases) {
    const auto result = RunSize({"--language", c.name, Http("/file/9")});
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_TRUE(result.err.ends_with(c.verdict + "\n")) << c.name << ": " << result.err;
    EXPECT_EQ(result.err.starts_with(missing), c.saysMissing) << c.name << ": " << result.err;
  }
}

// A terminal that takes no escape sequences gets the progress line with a carriage return
// and blanks.
TEST_F(QuorvaneSizeRequestOptions, ADumbTerminalGetsNoEscapes) {
  const std::string command = std::string(QUORVANE_SIZE_EXE) + " " + Http("/file/1") + " " + Http("/nothing");
  for (const char* term : {"TERM=dumb", "TERM="}) {
    const auto terminal = ChildProcess::Run({"script", "-qfec", command, "/dev/null"}, std::chrono::seconds(60),
                                            {BuiltInTextsSettings(), term});
    EXPECT_EQ(terminal.exitStatus, 1) << term;
    EXPECT_NE(terminal.out.find("\r2/2 asked, 1 without a size"), std::string::npos) << term << ": " << terminal.out;
    EXPECT_EQ(terminal.out.find('\033'), std::string::npos) << term << ": " << terminal.out;
  }
  const auto xterm = ChildProcess::Run({"script", "-qfec", command, "/dev/null"}, std::chrono::seconds(60),
                                       {BuiltInTextsSettings(), "TERM=xterm"});
  EXPECT_NE(xterm.out.find("\r\033[K"), std::string::npos) << xterm.out;
}
