// A list's addresses share their connections: what servers see, and that sharing changes
// no address's answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "QuorvaneSizeRun.h"
#include "TestServers.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string WriteList(const std::string& path, const std::vector<std::string>& addresses) {
  std::ofstream list(path, std::ios::binary);
  for (const auto& address : addresses) list << address << "\n";
  return path;
}

std::string Raw(const TestServer& server, const std::string& answer) {
  return server.Url("http", "/raw/" + Base64Url(answer) + "?close=1");
}

// An answer for HEAD and another for every other request.
std::string ByMethod(const TestServer& server, const std::string& forHead, const std::string& forGet) {
  return server.Url("http", "/method/" + Base64Url(forHead) + "/" + Base64Url(forGet));
}

class SharedConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = MakeTempFolder();
    std::filesystem::create_directories(m_folder + "/root/folder");
    std::ofstream(m_folder + "/root/f", std::ios::binary) << std::string(12345, 'x');
    std::ofstream(m_folder + "/root/folder/inner", std::ios::binary) << "inner";
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  std::string m_folder;
};

}  // namespace

// Every answer the test servers can give, asked alone and as one list, with and without
// --fallback: the list's line for each address is the single query's, field by field.
// The HEAD a list asks first is taken only where it cannot differ from the GET.
TEST_F(SharedConnections, AListLineIsTheAnswerOfTheAddressAlone) {
  const std::string log = m_folder + "/http.log";
  const auto http = TestServer::Http("http", log);
  const auto ftp = TestServer::Ftp(m_folder + "/root");
  const TestServer& s = *http;
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const std::vector<std::string> addresses = {
      s.Url("http", "/file/12"),
      s.Url("http", "/file/0"),
      Raw(s, ok + "Content-Length: 18446744073709551615\r\n\r\n"),
      Raw(s, ok + "Content-Length: 18446744073709551616\r\n\r\n"),
      Raw(s, ok + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
      Raw(s, ok + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n5\r\nhello\r\n0\r\n\r\n"),
      Raw(s, ok + "\r\nclose-delimited"),
      Raw(s, "HTTP/1.0 200 OK\r\n\r\nold"),
      Raw(s, "HTTP/1.1 204 No Content\r\nContent-Length: 7\r\n\r\n"),
      Raw(s, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/99\r\nContent-Length: 1\r\n\r\nx"),
      Raw(s, "HTTP/1.1 299 Odd\r\nContent-Length: 4\r\n\r\nabcd"),
      Raw(s, ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\nhello"),
      Raw(s, ok + "Content-Length: abc\r\n\r\n"),
      Raw(s, ok + "Content-Length: +5\r\n\r\nhello"),
      Raw(s, "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n12345678"),
      Raw(s, "HTTP/1.1 403 Forbidden\r\nContent-Length: 3\r\n\r\nno!"),
      Raw(s, "HTTP/1.1 410 Gone\r\nContent-Length: 0\r\n\r\n"),
      Raw(s, "HTTP/1.1 418 Teapot\r\nContent-Length: 2\r\n\r\nhi"),
      Raw(s, "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\n\r\n"),
      Raw(s, "HTTP/1.1 302 Found\r\nLocation: \r\nContent-Length: 0\r\n\r\n"),
      s.Url("http", "/missing"),
      s.Url("http", "/loop"),
      s.Url("http", "/redirect/" + Base64Url(s.Url("http", "/file/21"))),
      s.Url("http", "/redirect/" + Base64Url(ftp->Url("ftp", "/f"))),
      s.Url("http", "/redirect/" + Base64Url(ftp->Url("ftp", "/folder/"))),
      ByMethod(s, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n", ok + "Content-Length: 11\r\n\r\n"),
      ByMethod(s, "HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\n\r\n", ok + "Content-Length: 12\r\n\r\n"),
      ByMethod(s, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", ok + "Content-Length: 13\r\n\r\n"),
      ByMethod(s, ok + "\r\n", ok + "Content-Length: 14\r\n\r\n"),
      ByMethod(s, ok + "Content-Length: 0\r\n\r\n", ok + "Content-Length: 15\r\n\r\n"),
      ByMethod(s, ok + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", ok + "Content-Length: 16\r\n\r\n"),
      s.Url("http", "/ranged/" + Base64Url(ok + "\r\nbody") + "/" +
                        Base64Url("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/777\r\n\r\nx")),
      "http://127.0.0.1:1/nobody-listens",
      ftp->Url("ftp", "/f"),
      ftp->Url("ftp", "/folder/"),
      ftp->Url("ftp", "/folder"),
      ftp->Url("ftp", "/nothing-here"),
      "https://127.0.0.1:1/not-asked",
  };
  const std::string list = WriteList(m_folder + "/list", addresses);
  const char* const kFields[] = {"size", "verdict", "verdict_id", "outcome", "status", "final_address",
                                 "content_type"};
  for (const bool fallback : {false, true}) {
    std::vector<std::string> options = {"--json"};
    if (fallback) options.push_back("--fallback");
    const auto logBefore = FileText(log).size();
    std::vector<std::string> listArguments = options;
    listArguments.insert(listArguments.end(), {"--parallel", "8", "--input", list});
    const auto asList = RunSize(listArguments);
    const auto listLog = FileText(log).substr(logBefore);
    const auto lines = Lines(asList.out);
    ASSERT_EQ(lines.size(), addresses.size()) << asList.err;
    // Each address alone, all at the same time: a sanitizer's run takes a second to end.
    std::vector<std::future<ChildProcess::Result>> singles;
    for (const auto& address : addresses) {
      std::vector<std::string> aloneArguments = options;
      aloneArguments.push_back(address);
      singles.push_back(std::async(std::launch::async, RunSize, aloneArguments, std::vector<std::string>{}));
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      const auto alone = nlohmann::json::parse(singles[i].get().out);
      const auto inList = nlohmann::json::parse(lines[i]);
      for (const char* field : kFields)
        EXPECT_EQ(inList[field], alone[field]) << field << (fallback ? " with --fallback" : "") << ", "
                                               << addresses[i] << "\n list: " << inList << "\nalone: " << alone;
    }
    // A refused or untrustworthy HEAD was asked again by GET.
    for (const auto& address : addresses) {
      if (address.find("/method/") == std::string::npos) continue;
      const std::string path = address.substr(address.find("/method/"));
      EXPECT_NE(listLog.find("HEAD " + path + " "), std::string::npos) << path;
      EXPECT_NE(listLog.find("GET " + path + " "), std::string::npos) << path;
    }
  }
}

// A list keeps its connections for the next address of a server, and opens no more to
// one server than --parallel-host (6 unless told), however many addresses run at once.
TEST_F(SharedConnections, AServerSeesFewConnectionsAndNoMoreThanTheLimit) {
  struct Case {
    std::vector<std::string> options;
    int mostAtOnce;
  };
  const Case cases[] = {
      {{"--parallel", "16"}, 6},
      {{"--parallel", "16", "--parallel-host", "2"}, 2},
      {{"--parallel", "3", "--parallel-host", "64"}, 3},
  };
  for (const Case& c : cases) {
    const std::string log = m_folder + "/connections.log";
    std::filesystem::remove(log);
    const auto http = TestServer::Http("http", log);
    std::vector<std::string> addresses;
    // Every one a length a HEAD may give: none is asked again by a GET that ends its connection.
    for (int i = 1; i <= 60; ++i) addresses.push_back(http->Url("http", "/file/" + std::to_string(i) + "?delay=0.05"));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--input", WriteList(m_folder + "/list", addresses)});
    const auto result = RunSize(arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), addresses.size());
    EXPECT_EQ(lines[59], "60\tОтвет получен.\t" + addresses[59]);
    const auto count = CountConnections(FileText(log));
    EXPECT_LE(count.mostAtOnce, c.mostAtOnce) << ::testing::PrintToString(c.options);
    EXPECT_GE(count.mostAtOnce, 1);
    EXPECT_LE(count.opened, c.mostAtOnce) << ::testing::PrintToString(c.options);
  }
}

// An HTTP/2 server gets the whole list on one connection.
TEST_F(SharedConnections, AnHttp2ServerSeesOneConnection) {
  const std::string work = m_folder + "/nginx";
  std::filesystem::create_directories(work);
  const std::string log = m_folder + "/access.log";
  const auto nginx = TestServer::Nginx(work, log, {{"big", 5'000'000'000}, {"empty", 0}});
  std::vector<std::string> addresses;
  for (int i = 0; i < 100; ++i) addresses.push_back(nginx->Url("https", "/big?n=" + std::to_string(i)));
  // Its length is zero, so it is asked again by GET, stopped at the head: the stream is
  // reset and the connection lives on.
  addresses.push_back(nginx->Url("https", "/empty"));
  for (int i = 100; i < 120; ++i) addresses.push_back(nginx->Url("https", "/big?n=" + std::to_string(i)));
  const auto result = RunSize({"--https", "--parallel", "64", "--input", WriteList(m_folder + "/list", addresses)},
                              {"CURL_CA_BUNDLE=" + TestServer::TlsCertificate()});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), addresses.size());
  EXPECT_EQ(lines[0], "5000000000\tОтвет получен.\t" + addresses[0]);
  EXPECT_EQ(lines[100], "0\tОтвет получен.\t" + addresses[100]);
  std::set<std::string> connections;
  std::map<std::string, int> requests;
  for (const auto& line : Lines(FileText(log))) {
    std::istringstream fields(line);
    std::string connection, protocol, method;
    fields >> connection >> protocol >> method;
    connections.insert(connection);
    ++requests[protocol + " " + method];
  }
  EXPECT_EQ(connections.size(), 1u) << FileText(log);
  EXPECT_EQ(requests["HTTP/2.0 HEAD"], 121);
  EXPECT_EQ(requests["HTTP/2.0 GET"], 1);
}

// The next file of an FTP server is asked on the login the last one left.
TEST_F(SharedConnections, AnFtpLoginServesTheNextFile) {
  const std::string log = m_folder + "/ftp.log";
  const auto ftp = TestServer::Ftp(m_folder + "/root", {"--log", log});
  std::vector<std::string> addresses;
  for (int i = 0; i < 20; ++i) addresses.push_back(ftp->Url("ftp", "/f"));
  for (const char* parallel : {"1", "4"}) {
    const auto logBefore = FileText(log).size();
    const auto result = RunSize({"--parallel", parallel, "--input", WriteList(m_folder + "/list", addresses)});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const auto lines = Lines(result.out);
    ASSERT_EQ(lines.size(), addresses.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], "12345\tОтвет получен.\t" + addresses[i]);
    const std::string commands = FileText(log).substr(logBefore);
    int logins = 0;
    for (std::size_t at = commands.find("USER "); at != std::string::npos; at = commands.find("USER ", at + 1)) ++logins;
    EXPECT_GE(logins, 1);
    EXPECT_LE(logins, std::stoi(parallel)) << "--parallel " << parallel << "\n" << commands;
  }
}

// An FTP server that sends a listing and then keeps silent (no 226, no answer to QUIT) holds
// none of the list's other transfers, which share its loop, past a moment: twenty slow HTTP
// answers all come within their own time limit, and the unconfirmed listing is a folder not
// read.
TEST_F(SharedConnections, AnFtpServerSilentAfterItsListingHoldsNoOtherTransfer) {
  const auto ftp = TestServer::Ftp(m_folder + "/root", {"--list-mode", "silent-after-listing"});
  const auto http = TestServer::Http();
  std::vector<std::string> addresses{ftp->Url("ftp", "/folder/")};
  for (int i = 1; i <= 20; ++i) addresses.push_back(http->Url("http", "/file/" + std::to_string(i) + "?delay=0.5"));
  const auto started = std::chrono::steady_clock::now();
  const auto result =
      RunSize({"-r", "--parallel", "4", "--max-time", "5", "--input", WriteList(m_folder + "/list", addresses)});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  const auto lines = Lines(result.out);
  ASSERT_EQ(lines.size(), addresses.size()) << result.out << result.err;
  EXPECT_EQ(lines[0], "\tПапка не прочитана: список не пришёл в срок.\t" + addresses[0]);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(lines[i], std::to_string(i) + "\tОтвет получен.\t" + addresses[i]);
  EXPECT_LT(took, std::chrono::seconds(15));
}

// A list keeps few idle connections: an FTP login is let go (QUIT) when an HTTP one takes its
// place, and a server that never answers the QUIT holds the list a moment, not the 30 s stall.
TEST_F(SharedConnections, AnFtpServerSilentOnQuitHoldsTheListAMomentOnly) {
  const auto ftp = TestServer::Ftp(m_folder + "/root", {"--list-mode", "silent-on-quit"});
  const auto http = TestServer::Http();
  const std::vector<std::string> addresses{ftp->Url("ftp", "/f"), http->Url("http", "/file/1"),
                                           ftp->Url("ftp", "/f"), http->Url("http", "/file/2")};
  const auto started = std::chrono::steady_clock::now();
  const auto result = RunSize({"--parallel", "1", "--parallel-host", "1", "--input",
                               WriteList(m_folder + "/list", addresses)});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(Lines(result.out), (std::vector<std::string>{"12345\tОтвет получен.\t" + addresses[0],
                                                        "1\tОтвет получен.\t" + addresses[1],
                                                        "12345\tОтвет получен.\t" + addresses[2],
                                                        "2\tОтвет получен.\t" + addresses[3]}));
  EXPECT_LT(took, std::chrono::seconds(15));
}
