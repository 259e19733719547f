#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "QuorvaneSizeRun.h"
#include "TestServers.h"

namespace {

using Json = nlohmann::json;

// One tree on every server: names with blanks, a "%", Cyrillic, an empty folder, a file
// beyond 4 GiB (sparse).
const std::vector<std::pair<std::string, std::uint64_t>> kFiles = {
    {"one.bin", 1000},
    {"a b/two words.txt", 2000},
    {"a b/sub/100%.dat", 3000},
    {"папка/файл.txt", 4000},
    {"big.iso", 5000000000ull},
};
const std::vector<std::string> kEmptyFolders = {"empty"};
constexpr std::uint64_t kTreeBytes = 5000010000ull;
constexpr std::uint64_t kTreeFiles = 5;
constexpr std::uint64_t kTreeFolders = 5;  // the tree itself, "a b", "a b/sub", "папка", "empty"

constexpr std::uint32_t kReadingFolder = 1016;
constexpr std::uint32_t kFolderTotal = 1017;
constexpr std::uint32_t kFolderTotalWithout = 1018;
constexpr std::uint32_t kFolderTotalPartial = 1019;
constexpr std::uint32_t kFolder = 1015;

// The tree in a folder of its own; with links, one to a file and one to a folder as well,
// which an FTP walk must neither count nor follow.
std::string MakeTree(bool withLinks) {
  const std::string root = MakeTempFolder() + "/tree";
  for (const auto& [name, size] : kFiles) {
    const std::filesystem::path path = root + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).close();
    std::filesystem::resize_file(path, size);
  }
  for (const auto& name : kEmptyFolders) std::filesystem::create_directories(root + "/" + name);
  if (withLinks) {
    std::filesystem::create_symlink("one.bin", root + "/link.bin");
    std::filesystem::create_directory_symlink("a b", root + "/link folder");
  }
  return root;
}

Json OneJsonLine(const ChildProcess::Result& run) {
  const Json line = Json::parse(run.out, nullptr, false);
  EXPECT_FALSE(line.is_discarded()) << run.out << run.err;
  return line;
}

int CountLines(const std::string& log, const std::string& part) {
  int count = 0;
  for (std::size_t at = 0; (at = log.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The same tree served by nginx (exact and rounded sizes), Python's http.server, pyftpdlib
// and vsftpd adds up to the same bytes, files and folders, and prints as a size does.
TEST(QuorvaneSizeFolder, AddsUpTheSameTreeOnEveryServer) {
  const std::string nginxWork = MakeTempFolder();
  const std::string nginxLog = nginxWork + "/requests.log";
  const auto nginx = TestServer::NginxIndex(nginxWork, nginxLog, kFiles, kEmptyFolders);
  const std::string webTree = MakeTree(false);
  const auto python = TestServer::PythonIndex(webTree);
  const std::string ftpTree = MakeTree(true);
  const auto pyftpdlib = TestServer::Ftp(ftpTree);
  const auto vsftpd = TestServer::Vsftpd("/", MakeTempFolder());
  struct Case {
    const char* what;
    std::string address;
  };
  const Case cases[] = {
      {"nginx, exact sizes", nginx->Url("http", "/exact/")},
      {"nginx, rounded sizes", nginx->Url("http", "/rounded/")},
      {"Python's http.server", python->Url("http", "/")},
      {"pyftpdlib", pyftpdlib->Url("ftp", "/")},
      {"vsftpd", vsftpd->Url("ftp", ftpTree + "/")},
      {"vsftpd, the folder without its \"/\"", vsftpd->Url("ftp", ftpTree)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto json = RunSize({"--json", "-r", c.address});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    const Json line = OneJsonLine(json);
    EXPECT_EQ(line["size"], kTreeBytes);
    EXPECT_EQ(line["files"], kTreeFiles);
    EXPECT_EQ(line["folders"], kTreeFolders);
    EXPECT_EQ(line["without_size"], 0);
    EXPECT_EQ(line["partial"], false);
    EXPECT_EQ(line["outcome"], "size");
    EXPECT_EQ(line["verdict_id"], kFolderTotal);

    const auto plain = RunSize({"-r", c.address});
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(plain.out, "5 000 010 000\n");
    EXPECT_NE(plain.err.find("Это папка. Подсчёт размеров файлов...\n"), std::string::npos) << plain.err;
    EXPECT_TRUE(plain.err.ends_with("Папка подсчитана. Файлов: 5.\n")) << plain.err;
  }
  // Each folder page read once, twice a style (JSON, plain); a size the page gives exactly
  // is never asked of the file; a rounded one is asked with HEAD.
  const std::string log = ReadFile(nginxLog);
  EXPECT_EQ(CountLines(log, " GET /exact/"), 2 * static_cast<int>(kTreeFolders)) << log;
  EXPECT_EQ(CountLines(log, " HEAD /exact/"), 0) << log;
  EXPECT_EQ(CountLines(log, " GET /rounded/"), 2 * static_cast<int>(kTreeFolders)) << log;
  EXPECT_EQ(CountLines(log, " HEAD /rounded/big.iso"), 2) << log;
  EXPECT_EQ(CountLines(log, " HEAD "), 2) << log;
}

// An Apache-style tree with links that lead back, up, out and around: only what lies below
// the folder counts, each folder once; unreadable folders are told in without_size and
// the walk goes on.
TEST(QuorvaneSizeFolder, FollowsOnlyLinksBelowTheFolderOnce) {
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto http = TestServer::Http("http", log);
  const auto run = RunSize({"--json", "-r", http->Url("http", "/apache/")});
  EXPECT_EQ(run.exitStatus, 1);
  const Json line = OneJsonLine(run);
  EXPECT_EQ(line["size"], 123 + 3000000 + 7);
  EXPECT_EQ(line["files"], 3);
  EXPECT_EQ(line["folders"], 2);
  EXPECT_EQ(line["without_size"], 1);  // the forbidden folder
  EXPECT_EQ(line["partial"], false);
  EXPECT_EQ(line["outcome"], "no-size");
  EXPECT_EQ(line["verdict_id"], kFolderTotalWithout);
  EXPECT_EQ(line["verdict"], "Папка подсчитана не вся: размер не узнан у 1, они не вошли в сумму.");
  const std::string requests = ReadFile(log);
  EXPECT_EQ(CountLines(requests, "GET /apache/ HTTP"), 1) << requests;
  EXPECT_EQ(CountLines(requests, "GET /apache/sub/ HTTP"), 1) << requests;
  EXPECT_EQ(CountLines(requests, "/apache/notes.txt"), 0) << requests;
  EXPECT_EQ(CountLines(requests, "HEAD /apache/image.iso"), 1) << requests;
  EXPECT_EQ(CountLines(requests, "/elsewhere/"), 0) << requests;
  EXPECT_EQ(CountLines(requests, "C=N"), 0) << requests;
  // The redirect loop between two folders costs a request each; sub/up/'s redirect back
  // to the first folder reads nothing again.
  EXPECT_EQ(CountLines(requests, "GET /apache/loop-a/ HTTP"), 1) << requests;
  EXPECT_EQ(CountLines(requests, "GET /apache/loop-b/ HTTP"), 1) << requests;
  EXPECT_EQ(CountLines(requests, "GET /apache/sub/up/ HTTP"), 1) << requests;
}

// A file's address is asked as without -r; a folder without -r keeps its folder verdict;
// a list line carries a folder's total, and --total adds it up with the rest.
TEST(QuorvaneSizeFolder, FilesAndListsWithRecursive) {
  const auto python = TestServer::PythonIndex(MakeTree(false));
  const auto ftp = TestServer::Ftp(MakeTree(true));
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto http = TestServer::Http("http", log);
  struct File {
    std::string address;
    std::string size;
  };
  const File files[] = {
      {python->Url("http", "/one.bin"), "1 000\n"},
      {ftp->Url("ftp", "/one.bin"), "1 000\n"},
      {http->Url("http", "/apache/a-file/"), "5 000 000 000\n"},  // no folder page, though it ends in "/"
      {python->Url("http", "/nothing/"), ""},
  };
  for (const File& file : files) {
    SCOPED_TRACE(file.address);
    const auto plain = RunSize({file.address});
    const auto recursive = RunSize({"-r", file.address});
    EXPECT_EQ(recursive.exitStatus, plain.exitStatus);
    EXPECT_EQ(recursive.out, plain.out);
    EXPECT_EQ(recursive.out, file.size);
    EXPECT_TRUE(recursive.err.ends_with(plain.err)) << recursive.err;
  }
  // The answer to "/apache/a-file/" is no HTML page: its body is not read, as a folder
  // page's would be.
  const std::string requests = ReadFile(log);
  for (std::size_t at = 0; (at = requests.find("BODY SENT /apache/a-file/ ", at)) != std::string::npos; ++at)
    EXPECT_LT(std::stoull(requests.substr(at + 26)), 4u << 20) << requests;
  EXPECT_EQ(OneJsonLine(RunSize({"--json", ftp->Url("ftp", "/")}))["verdict_id"], kFolder);

  const auto list = RunSize({"-r", "--total", python->Url("http", "/"), ftp->Url("ftp", "/"), python->Url("http", "/one.bin")});
  EXPECT_EQ(list.exitStatus, 0) << list.err;
  EXPECT_EQ(list.out, "5000010000\tПапка подсчитана. Файлов: 5.\t" + python->Url("http", "/") + "\n" +
                          "5000010000\tПапка подсчитана. Файлов: 5.\t" + ftp->Url("ftp", "/") + "\n" +
                          "1000\tОтвет получен.\t" + python->Url("http", "/one.bin") + "\n" +
                          "10000021000\t0\ttotal\n");
}

// --max-files: the walk stops there, and the total says it is partial.
TEST(QuorvaneSizeFolder, StopsAtTheFileBound) {
  const auto python = TestServer::PythonIndex(MakeTree(false));
  for (const std::string& bound : {"1", "4"}) {
    SCOPED_TRACE(bound);
    const auto run = RunSize({"--json", "-r", "--max-files", bound, python->Url("http", "/")});
    EXPECT_EQ(run.exitStatus, 1);
    const Json line = OneJsonLine(run);
    EXPECT_EQ(line["files"], std::stoull(bound));
    EXPECT_EQ(line["partial"], true);
    EXPECT_EQ(line["verdict_id"], kFolderTotalPartial);
    EXPECT_EQ(line["verdict"], "Папка подсчитана не вся: обход остановлен на пределе в " + std::string(bound) + " файлов.");
  }
  // The bound reached exactly, with nothing beyond it, is a whole total.
  const auto exact = RunSize({"--json", "-r", "--max-files", "5", python->Url("http", "/")});
  EXPECT_EQ(exact.exitStatus, 0);
  EXPECT_EQ(OneJsonLine(exact)["partial"], false);
  EXPECT_EQ(RunSize({"-r", "--max-files", "0", python->Url("http", "/")}).exitStatus, 2);
}

// Folders are read at most 64 levels below the first one; a deeper one counts as unknown.
TEST(QuorvaneSizeFolder, ReadsAtMost64LevelsDown) {
  const std::string root = MakeTempFolder() + "/deep";
  std::string folder = root;
  for (int level = 0; level <= 65; ++level) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/f.bin") << "x";
    folder += "/d";
  }
  const auto python = TestServer::PythonIndex(root);
  const auto run = RunSize({"--json", "-r", python->Url("http", "/")});
  EXPECT_EQ(run.exitStatus, 1);
  const Json line = OneJsonLine(run);
  EXPECT_EQ(line["folders"], 65);  // the first and 64 below it
  EXPECT_EQ(line["files"], 65);
  EXPECT_EQ(line["size"], 65);
  EXPECT_EQ(line["without_size"], 1);  // the 65th level down, not read
}

// Ctrl+C while a walk waits for a server: the run ends at once.
TEST(QuorvaneSizeFolder, ASignalEndsAWalkAtOnce) {
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto http = TestServer::Http("http", log);
  ChildProcess size({QUORVANE_SIZE_EXE, "-r", http->Url("http", "/apache/slow/")}, {BuiltInTextsSettings()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (ReadFile(log).find("/apache/slow/wait.bin") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(ReadFile(log).find("/apache/slow/wait.bin"), std::string::npos);
  const auto sent = std::chrono::steady_clock::now();
  kill(size.Pid(), SIGINT);
  EXPECT_EQ(size.Finish(std::chrono::seconds(10)), 130);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
  EXPECT_LT(took.count(), QUORVANE_SIGNAL_END_MS);
  EXPECT_EQ(size.Stdout(), "");
}

// On a terminal, the walk tells how far it has come on one line, and takes it away at the end.
TEST(QuorvaneSizeFolder, ShowsProgressOnATerminal) {
  const auto python = TestServer::PythonIndex(MakeTree(false));
  const std::string command = std::string(QUORVANE_SIZE_EXE) + " -r " + python->Url("http", "/");
  const auto terminal = ChildProcess::Run({"script", "-qfec", command, "/dev/null"}, std::chrono::seconds(60),
                                          {BuiltInTextsSettings(), "TERM=xterm"});
  EXPECT_EQ(terminal.exitStatus, 0);
  EXPECT_NE(terminal.out.find("\r\033[K"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find(" files, "), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find(" so far"), std::string::npos) << terminal.out;
  EXPECT_NE(terminal.out.find("5 000 010 000"), std::string::npos) << terminal.out;
}

namespace {

constexpr std::uint32_t kFolderTotalFolderBound = 1021;
constexpr std::uint32_t kFolderTooLarge = 1022;
constexpr std::uint32_t kFolderTooSlow = 1023;
constexpr std::uint32_t kNotAFolderIndex = 1024;

// An FTP server whose every LIST sends `listing`, whatever folder it names.
std::unique_ptr<TestServer> FtpListing(const std::string& listing) {
  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/listing") << listing;
  return TestServer::Ftp(folder, {"--canned-list", folder + "/listing"});
}

std::string UnixLine(const std::string& name, const std::string& size, char type = '-') {
  return std::string(1, type) + "rw-r--r--   1 ftp      ftp      " + size + " Dec 13 10:00 " + name + "\r\n";
}

}  // namespace

// A tree whose every folder links to itself twice has no end: the walk stops at its bound of
// folders, those waiting to be read counted too, so that memory stays within it; and
// within its bounds it ends as soon as the reader of its output has gone.
TEST(QuorvaneSizeFolder, ATreeWithoutEndStopsAtItsFolderBound) {
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto http = TestServer::Http("http", log);
  const std::string tree = http->Url("http", "/walks/self/");
  const auto run = RunSize({"--json", "-r", "--max-folders", "200", "--max-files", "10", tree});
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  const Json line = OneJsonLine(run);
  EXPECT_EQ(line["partial"], true);
  EXPECT_EQ(line["verdict_id"], kFolderTotalFolderBound);
  EXPECT_EQ(line["verdict"], "Папка подсчитана не вся: обход остановлен на пределе в 200 папок.");
  EXPECT_LE(line["folders"].get<int>(), 200);
  EXPECT_EQ(line["files"], 0);
  EXPECT_LE(CountLines(ReadFile(log), "GET /walks/self/"), 200);
  EXPECT_EQ(RunSize({"-r", "--max-folders", "0", tree}).exitStatus, 2);
}

TEST(QuorvaneSizeFolder, AWalkEndsWhenItsReaderGoesAway) {
  const auto http = TestServer::Http();
  const std::string tree = http->Url("http", "/walks/self/");
  // The default bound is a hundred thousand folders: far more than a reader that went away
  // would wait for. This one leaves after a second, unread, while the walk goes on.
  const auto start = std::chrono::steady_clock::now();
  const std::string command = std::string(QUORVANE_SIZE_EXE) + " -r " + tree + " | { sleep 1; }";
  const auto gone = ChildProcess::Run({"sh", "-c", command}, std::chrono::seconds(60), {BuiltInTextsSettings()});
  EXPECT_EQ(gone.exitStatus, 0) << gone.err;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << gone.err;
  EXPECT_NE(gone.err.find("Это папка. Подсчёт размеров файлов..."), std::string::npos) << gone.err;

  // A list's walks alike, though its lines would tell the reader's going only at their end.
  const auto listStart = std::chrono::steady_clock::now();
  const std::string list = std::string(QUORVANE_SIZE_EXE) + " -r " + tree + " " + tree + " | { sleep 1; }";
  EXPECT_EQ(ChildProcess::Run({"sh", "-c", list}, std::chrono::seconds(60), {BuiltInTextsSettings()}).exitStatus, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - listStart, std::chrono::seconds(10));
}

// A folder whose page or listing is too large or too slow to read is told so, with no size
// and a failing status: never the page's own length, nor a folder verdict.
TEST(QuorvaneSizeFolder, AFolderThatCannotBeReadSaysWhy) {
  const auto http = TestServer::Http();
  std::string bigListing;
  for (int i = 0; bigListing.size() <= 9u << 20; ++i) bigListing += UnixLine("file-" + std::to_string(i), "1000");
  const auto bigFtp = FtpListing(bigListing);
  const auto slowFtp = TestServer::Ftp(MakeTempFolder(), {"--list-mode", "endless-slow"});
  struct Case {
    const char* what;
    std::string address;
    std::vector<std::string> options;
    std::uint32_t verdict;
  };
  const Case cases[] = {
      {"a page of 600 000 files, with its length", http->Url("http", "/walks/big/600000/"), {}, kFolderTooLarge},
      {"the same without a length", http->Url("http", "/walks/big-unsized/600000/"), {}, kFolderTooLarge},
      {"an FTP listing past its bound", bigFtp->Url("ftp", "/"), {}, kFolderTooLarge},
      {"a page that trickles past --max-time", http->Url("http", "/walks/trickle/"), {"-m", "2"}, kFolderTooSlow},
      {"an FTP listing that trickles past it", slowFtp->Url("ftp", "/"), {"-m", "2"}, kFolderTooSlow},
      {"a page that is no folder's index", http->Url("http", "/walks/mixed/site/"), {}, kNotAFolderIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"--json", "-r"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(c.address);
    const auto run = RunSize(arguments);
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const Json line = OneJsonLine(run);
    EXPECT_EQ(line["verdict_id"], c.verdict);
    EXPECT_TRUE(line["size"].is_null());
    EXPECT_EQ(line["outcome"], "no-size");
  }
  const auto plain = RunSize({"-r", http->Url("http", "/walks/big/600000/")});
  EXPECT_EQ(plain.out, "");
  EXPECT_TRUE(plain.err.ends_with("Папка не прочитана: список слишком велик.\n")) << plain.err;
  // Below the first folder, a page that is no index is one folder not read, not crawled; a
  // folder's link that leads to a file counts the file.
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto logged = TestServer::Http("http", log);
  const Json mixed = OneJsonLine(RunSize({"--json", "-r", logged->Url("http", "/walks/mixed/")}));
  EXPECT_EQ(mixed["size"], 10 + 42);
  EXPECT_EQ(mixed["files"], 2);
  EXPECT_EQ(mixed["folders"], 1);
  EXPECT_EQ(mixed["without_size"], 1);
  EXPECT_EQ(mixed["verdict_id"], kFolderTotalWithout);
  EXPECT_EQ(CountLines(ReadFile(log), "/walks/mixed/site/about/"), 0);
}

// A folder of a hundred thousand files is real: its page (20 MB in Apache's table) is read as
// it comes, and each size is taken from it.
TEST(QuorvaneSizeFolder, ReadsAPageOfAHundredThousandFiles) {
  const std::string log = MakeTempFolder() + "/requests.log";
  const auto http = TestServer::Http("http", log);
  const auto run = RunSize({"--json", "-r", http->Url("http", "/walks/big-sized/100000/")});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const Json line = OneJsonLine(run);
  EXPECT_EQ(line["size"], 100000);
  EXPECT_EQ(line["files"], 100000);
  EXPECT_EQ(line["verdict_id"], kFolderTotal);
  EXPECT_EQ(CountLines(ReadFile(log), "HEAD "), 0);
}

// Sizes that add up past 2^64 - 1 give their exact sum, as --total does, over HTTP and FTP.
TEST(QuorvaneSizeFolder, TotalsPastSixtyFourBitsAreExact) {
  const auto http = TestServer::Http();
  const std::string most = "18446744073709551615";
  const auto ftp = FtpListing(UnixLine("a.bin", most) + UnixLine("b.bin", most) + UnixLine("c.bin", "2"));
  for (const std::string& address : {http->Url("http", "/walks/wrap/"), ftp->Url("ftp", "/")}) {
    SCOPED_TRACE(address);
    const auto json = RunSize({"--json", "-r", address});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_NE(json.out.find("\"size\":36893488147419103232,"), std::string::npos) << json.out;
    EXPECT_EQ(OneJsonLine(json)["files"], 3);
    const auto plain = RunSize({"-r", address});
    EXPECT_EQ(plain.out, "36 893 488 147 419 103 232\n");
    const auto list = RunSize({"-r", "--total", address, address});
    EXPECT_EQ(list.out, "36893488147419103232\tПапка подсчитана. Файлов: 3.\t" + address + "\n" +
                            "36893488147419103232\tПапка подсчитана. Файлов: 3.\t" + address + "\n" +
                            "73786976294838206464\t0\ttotal\n");
  }
}

// --max-time bounds each page, listing and file of a walk, not the walk: three pages that
// each take 0.7 s are all read under -m 1, one after the other.
TEST(QuorvaneSizeFolder, MaxTimeHoldsForEachPageNotTheWalk) {
  const auto http = TestServer::Http();
  const auto start = std::chrono::steady_clock::now();
  const auto run = RunSize({"--json", "-r", "-m", "1", "--parallel", "1", http->Url("http", "/walks/slow-pages/")});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2100));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const Json line = OneJsonLine(run);
  EXPECT_EQ(line["size"], 3);
  EXPECT_EQ(line["folders"], 4);
  EXPECT_EQ(line["verdict_id"], kFolderTotal);
}

namespace {

// Running, and not yet a zombie waiting to be reaped.
bool IsRunning(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const auto end = stat.rfind(") ");
  return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] != 'Z';
}

int ThreadsOf(pid_t pid) {
  int threads = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++threads;
  return threads;
}

}  // namespace

// Walks in a list run on the list's workers and share --parallel threads more between them:
// eight folders at --parallel 4 run on about eight threads, not four for each walk.
TEST(QuorvaneSizeFolder, WalksInAListShareTheListsThreads) {
  const auto http = TestServer::Http();
  std::vector<std::string> arguments = {QUORVANE_SIZE_EXE, "-r", "--parallel", "4"};
  for (int i = 0; i < 8; ++i) arguments.push_back(http->Url("http", "/walks/slow-pages/"));
  ChildProcess size(arguments, {BuiltInTextsSettings()});
  int most = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (IsRunning(size.Pid()) && std::chrono::steady_clock::now() < deadline) {
    most = std::max(most, ThreadsOf(size.Pid()));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(size.Finish(std::chrono::seconds(30)), 0);
  EXPECT_EQ(CountLines(size.Stdout(), "3\tПапка подсчитана. Файлов: 3.\t"), 8) << size.Stdout();
  // 4 workers and 4 walkers more; the main thread, the signal thread, the transfers' loop,
  // the output's watch, and a sanitizer's own thread where there is one. Four walkers for
  // each of the four workers made 23.
  EXPECT_LE(most, 4 + 4 + 4 + 1);
  EXPECT_GE(most, 4 + 4);
}

// vsftpd lists a folder that does not exist as an empty one: such a folder is not found,
// while a folder that is empty adds up to nothing.
TEST(QuorvaneSizeFolder, AMissingFtpFolderIsNoEmptyOne) {
  const std::string root = MakeTempFolder();
  std::filesystem::create_directories(root + "/empty");
  const auto vsftpd = TestServer::Vsftpd("/", MakeTempFolder());
  const auto empty = RunSize({"--json", "-r", vsftpd->Url("ftp", root + "/empty/")});
  EXPECT_EQ(empty.exitStatus, 0) << empty.err;
  EXPECT_EQ(OneJsonLine(empty)["verdict_id"], kFolderTotal);
  EXPECT_EQ(OneJsonLine(empty)["size"], 0);
  for (const std::string& missing : {root + "/missing/", root + "/empty/missing/"}) {
    SCOPED_TRACE(missing);
    const auto run = RunSize({"--json", "-r", vsftpd->Url("ftp", missing)});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
    const Json line = OneJsonLine(run);
    EXPECT_EQ(line["verdict_id"], 1006);
    EXPECT_TRUE(line["size"].is_null());
  }
}
