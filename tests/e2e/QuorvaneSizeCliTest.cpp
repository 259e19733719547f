#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "QuorvaneSizeRun.h"
#include "TestServers.h"

namespace {

const std::string kHttpsNotAsked = "not asked: https addresses are asked only with --https";

class QuorvaneSizeCli : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = TestServer::Http().release(); }
  static void TearDownTestSuite() { delete s_server; }
  static TestServer* s_server;
};
TestServer* QuorvaneSizeCli::s_server = nullptr;

}  // namespace

TEST_F(QuorvaneSizeCli, NarratesOnStderrAndPrintsTheSizeOnStdout) {
  const auto grouped = RunSize({s_server->Url("http", "/file/5000000000")});
  EXPECT_EQ(grouped.exitStatus, 0);
  EXPECT_EQ(grouped.out, "5 000 000 000\n");
  EXPECT_EQ(grouped.err,
            "Установка соединения...\nСоединение установлено. Запрос размера...\nОтвет получен.\n");

  const auto plain = RunSize({"--no-group", s_server->Url("http", "/file/1048576")});
  EXPECT_EQ(plain.exitStatus, 0);
  EXPECT_EQ(plain.out, "1048576\n");
}

TEST_F(QuorvaneSizeCli, ExitStatusTellsWhatHappened) {
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
    std::string lastStatusLine;
  };
  const Case cases[] = {
      {{s_server->Url("http", "/nothing")}, 1, "Файл не найден!"},
      {{"http://127.0.0.1:1/"}, 1, "Ошибка соединения!"},
      {{"WWW.example.com"}, 2, "Неправильный формат адреса!"},
      {{""}, 2, "Неправильный формат адреса!"},
      {{"https://127.0.0.1:1/"}, 3, "quorvane-size: https://127.0.0.1:1/: " + kHttpsNotAsked},
      {{"--", "--not-an-option"}, 2, "Неправильный формат адреса!"},
      // an encoded control byte matters only where it would become an FTP command
      {{"https://127.0.0.1:1/a%0A"}, 3, "quorvane-size: https://127.0.0.1:1/a%0A: " + kHttpsNotAsked},
      {{s_server->Url("http", "/a%0Ab")}, 1, "Файл не найден!"},
      {{"ftp://127.0.0.1:1/a%0Ab"}, 2, "Неправильный формат адреса!"},
      // a login the server (401) or the proxy (407) asks for is said as such
      {{s_server->Url("http", "/raw/" + Base64Url("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                                                  "Content-Length: 0\r\n\r\n") + "?close=1")},
       1, "Нужен вход (код 401)."},
      {{s_server->Url("http", "/raw/" + Base64Url("HTTP/1.1 407 Proxy Authentication Required\r\n"
                                                  "Content-Length: 0\r\n\r\n") + "?close=1")},
       1, "Нужен вход (код 407)."},
      {{s_server->Url("http", "/raw/" + Base64Url("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n") + "?close=1")},
       1, "Ошибка запроса!"},
  };
  for (const auto& c : cases) {
    const auto result = RunSize(c.arguments);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.arguments.back();
    EXPECT_EQ(result.out, "") << c.arguments.back();
    const std::string expectedErr = c.lastStatusLine.empty() ? "" : c.lastStatusLine + "\n";
    EXPECT_TRUE(result.err.ends_with(expectedErr)) << c.arguments.back() << ": " << result.err;
    if (c.lastStatusLine.empty()) EXPECT_EQ(result.err, "");
  }
}

// An international host name is converted by libcurl from the user's character set;
// curl 7.88 resolves every name under .localhost to loopback itself, so this asks
// 127.0.0.1 and nothing else.
TEST_F(QuorvaneSizeCli, AsksInternationalHostNames) {
  const std::string address = "http://пример.localhost:" + std::to_string(s_server->Port()) + "/file/5";
  const auto result = RunSize({address}, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"});
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, "5\n");
}

// A wrong command line gets one line naming what is wrong, not the whole usage.
TEST_F(QuorvaneSizeCli, WrongCommandLinesGetOneLine) {
  const auto bogus = RunSize({"http://x/", "--bogus"});
  EXPECT_EQ(bogus.exitStatus, 2);
  EXPECT_EQ(bogus.err,
            "quorvane-size: unrecognized option '--bogus'; Try 'quorvane-size --help' for more information.\n");
  EXPECT_EQ(bogus.out, "");
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"--language"}, {"http://x/", "--input"}, {"--parallel", "0", "http://x/"}, {"-z", "http://x/"},
      {"--parallel", "x", "http://x/"}, {"--input", "a", "--input", "b"},
      {"--parallel-host", "0", "http://x/", "http://y/"}, {"--parallel-host=65", "http://x/"},
      {"http://x/", "--parallel-host"},
      {"-m", "0", "http://x/"}, {"--max-time=-1", "http://x/"}, {"--connect-timeout", "soon", "http://x/"},
      {"--retry", "11", "http://x/"}, {"--retry=", "http://x/"}, {"-H", "NoColon", "http://x/"},
      {"-H", "X: a\r\nInjected: b", "http://x/"}, {"-A", "two\nlines", "http://x/"}, {"http://x/", "-x"}};
  for (const auto& arguments : wrong) {
    const auto result = RunSize(arguments);
    EXPECT_EQ(result.exitStatus, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("; Try 'quorvane-size --help' for more information.\n")) << result.err;
    EXPECT_EQ(result.out, "");
  }
  // Silence is silence, also for a wrong command line.
  const auto quiet = RunSize({"--quiet", "--parallel", "0", "http://x/"});
  EXPECT_EQ(quiet.exitStatus, 2);
  EXPECT_EQ(quiet.err, "");
  for (const char* help : {"--help", "-h"}) {
    const auto result = RunSize({help});
    EXPECT_EQ(result.exitStatus, 0) << help;
    EXPECT_TRUE(result.out.starts_with("Usage: quorvane-size")) << help;
  }
}

TEST_F(QuorvaneSizeCli, TakesItsTextsFromALanguageFile) {
  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/en.lng", std::ios::binary)
      << "1003=Connecting...\r\n1005=Connected.\\nAsking.\r\n1011=Unknown error %d, 100%%!\r\n";
  const auto chunked = RunSize({"--language", folder + "/en.lng",
                                s_server->Url("http", "/raw/" + Base64Url("HTTP/1.1 200 OK\r\n"
                                                                          "Transfer-Encoding: chunked\r\n\r\n")) +
                                    "?close=1"});
  EXPECT_EQ(chunked.exitStatus, 1);
  // One text is one line, even when it holds a line break.
  EXPECT_EQ(chunked.err, "Connecting...\nConnected. Asking.\nUnknown error 200, 100%!\n");

  const auto missing = RunSize({"--language", folder + "/missing.lng", s_server->Url("http", "/file/1")});
  EXPECT_EQ(missing.exitStatus, 0);
  EXPECT_TRUE(missing.err.starts_with("Языковой файл не найден! Language file not found!\nУстановка соединения"))
      << missing.err;
  std::filesystem::remove_all(folder);
}

// https is asked only with --https, like http, and only from a server whose certificate the
// named authority bundle vouches for: any other certificate is a connection failure.
TEST_F(QuorvaneSizeCli, AsksHttpsOnlyWhenToldAndVerifiesTheCertificate) {
  auto secure = TestServer::Https();
  const std::string address = secure->Url("https", "/file/1048576");
  const std::vector<std::string> trusted = {"CURL_CA_BUNDLE=" + TestServer::TlsCertificate()};
  const std::vector<std::string> untrusted = {"CURL_CA_BUNDLE=/etc/ssl/certs/ca-certificates.crt"};
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exitStatus;
    std::string out, lastStatusLine;
  };
  const Case cases[] = {
      {"with --https", {"--https", address}, trusted, 0, "1 048 576\n", "Ответ получен."},
      {"without it nothing is asked", {address}, trusted, 3, "", "quorvane-size: " + address + ": " + kHttpsNotAsked},
      {"an unknown authority", {"--https", address}, untrusted, 1, "", "Ошибка соединения!"},
      {"--cacert names the authority", {"--https", "--cacert", TestServer::TlsCertificate(), address}, untrusted, 0,
       "1 048 576\n", "Ответ получен."},
      {"--cacert over the environment's", {"--https", "--cacert", "/etc/ssl/certs/ca-certificates.crt", address},
       trusted, 1, "", "Ошибка соединения!"},
      {"-k verifies nothing, and says so", {"--https", "-k", address}, untrusted, 0, "1 048 576\n",
       "Ответ получен."},
  };
  for (const Case& c : cases) {
    const auto result = RunSize(c.arguments, c.environment);
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_TRUE(result.err.ends_with(c.lastStatusLine.empty() ? "" : c.lastStatusLine + "\n")) << c.name << ": "
                                                                                                 << result.err;
    if (c.lastStatusLine.empty()) EXPECT_EQ(result.err, "") << c.name;
    const bool insecure = std::find(c.arguments.begin(), c.arguments.end(), "-k") != c.arguments.end();
    EXPECT_EQ(result.err.starts_with("quorvane-size: --insecure: https certificates are not verified\n"), insecure)
        << c.name << ": " << result.err;
  }
  const auto quiet = RunSize({"--https", "-k", "--quiet", address}, untrusted);
  EXPECT_EQ(quiet.exitStatus, 0);
  EXPECT_EQ(quiet.err, "");
}

// A certificate authorities' file that cannot be read is one line that names it, status 2,
// before anything is asked: missing, a folder, a FIFO (never waited on), over 1 MiB.
TEST_F(QuorvaneSizeCli, AnUnfitCaFileIsABadCommandLine) {
  const std::string folder = MakeTempFolder();
  const std::string fifo = folder + "/fifo", large = folder + "/large.pem";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(large) << std::string(1024 * 1024 + 1, 'x');
  struct Case {
    std::string file, why;
  };
  const Case cases[] = {{folder + "/missing.pem", "No such file or directory"},
                        {folder, "not a regular file"},
                        {fifo, "not a regular file"},
                        {large, "larger than 1 MiB"}};
  for (const Case& c : cases) {
    const auto result = RunSize({"--cacert", c.file, "http://127.0.0.1:1/"});
    EXPECT_EQ(result.exitStatus, 2) << c.file;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("quorvane-size: invalid --cacert value '" + c.file + "': " + c.why + ";"))
        << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  }
  std::filesystem::remove_all(folder);
}

// Without --language the window's language file is used, read from the settings and
// taken from the folder beside the window; --language still has the last word. With nothing
// stored, the desktop's language decides as it does for the window: a Russian locale gets
// the built-in texts.
TEST_F(QuorvaneSizeCli, SpeaksTheWindowsLanguage) {
  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/de.lng", std::ios::binary) << "1012=Antwort erhalten.\r\n7=%s (%s Byte)\r\n";
  const std::string address = s_server->Url("http", "/file/5000000000");
  const std::string english = "Connecting...\nConnected. Asking for the size...\nAnswer received.\n";
  const std::string russian = "Установка соединения...\nСоединение установлено. Запрос размера...\nОтвет получен.\n";
  struct Case {
    const char* name;
    std::string languageSetting;  // empty: no settings file at all
    const char* desktopLocale;    // LANG
    std::vector<std::string> arguments;
    std::string out, err;
  };
  const Case cases[] = {
      {"no settings yet on an English desktop: the window's default, English", "", "en_US.UTF-8",
       {"--human", address}, "4.66 GiB (5 000 000 000 bytes)\n", english},
      {"no settings yet on a Russian desktop: the built-in texts", "", "ru_RU.UTF-8", {"--human", address},
       "4.66 GiB (5 000 000 000 байт)\n", russian},
      {"the built-in texts", "<main>", "en_US.UTF-8", {"--human", address}, "4.66 GiB (5 000 000 000 байт)\n",
       russian},
      {"a stored file wins over a Russian desktop", "QVN_eng.lng", "ru_RU.UTF-8", {"--human", address},
       "4.66 GiB (5 000 000 000 bytes)\n", english},
      {"a file the window no longer has: said, then the built-in texts", "QVN_gone.lng", "C.UTF-8", {address},
       "5 000 000 000\n", "Языковой файл не найден! Language file not found!\n" + russian},
      {"--language overrides the setting", "QVN_eng.lng", "ru_RU.UTF-8",
       {"--language", folder + "/de.lng", "--human", "--no-group", address}, "4.66 GiB (5000000000 Byte)\n",
       "Установка соединения...\nСоединение установлено. Запрос размера...\nAntwort erhalten.\n"},
  };
  for (const Case& c : cases) {
    const std::string settings = SettingsFolder(c.languageSetting);
    const auto result = RunSize(c.arguments, {"XDG_CONFIG_HOME=" + settings, "LC_ALL=", "LC_MESSAGES=",
                                              std::string("LANG=") + c.desktopLocale});
    EXPECT_EQ(result.exitStatus, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    // Read only: the settings folder holds what it held before.
    EXPECT_EQ(std::filesystem::exists(settings + "/Marrowby/Quorvane.conf"), !c.languageSetting.empty()) << c.name;
    std::filesystem::remove_all(settings);
  }
  std::filesystem::remove_all(folder);
}

TEST_F(QuorvaneSizeCli, TellsItsVersion) {
  for (const char* version : {"--version", "-V"}) {
    const auto result = RunSize({version});
    EXPECT_EQ(result.exitStatus, 0) << version;
    EXPECT_EQ(result.out, "quorvane-size 2.0\n") << version;
    EXPECT_EQ(result.err, "") << version;
  }
}

// --fallback asks a server that streams without a length for its first byte; without it
// (whatever the window's setting) the answer is the unknown-length verdict.
TEST_F(QuorvaneSizeCli, AsksAnotherWayOnlyWithFallback) {
  const std::string address =
      s_server->Url("http", "/ranged/" + Base64Url("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + "/" +
                                Base64Url("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-0/5000000000\r\n"
                                          "\r\nx"));
  const std::string settings = MakeTempFolder();
  std::filesystem::create_directories(settings + "/Marrowby");
  std::ofstream(settings + "/Marrowby/Quorvane.conf") << "[Settings]\nLanguageFile=<main>\nAskSizeOtherWays=1\n";
  const std::string opening = "Установка соединения...\nСоединение установлено. Запрос размера...\n";
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitStatus;
    std::string out, err;
  };
  const Case cases[] = {
      {"with --fallback", {"--fallback", address}, 0, "5 000 000 000\n",
       opening + "Размер не сообщён. Запрос другим способом...\nОтвет получен.\n"},
      {"without it, though the window asks other ways", {address}, 1, "", opening + "Неизвестная ошибка! Код: 200.\n"},
      {"in a list", {"--fallback", "--total", address}, 0,
       "5000000000\tОтвет получен.\t" + address + "\n5000000000\t0\ttotal\n", ""},
  };
  for (const Case& c : cases) {
    const auto result = RunSize(c.arguments, {"XDG_CONFIG_HOME=" + settings});
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
  std::filesystem::remove_all(settings);
}

// A web page that comes where a file was asked for (a login page in a download's place) is
// no file: no size, the page verdict with its length, status 1; in JSON outcome "page" and
// the length apart; with --pages its length is the size. An address that names a page, a
// page that is no HTML, and a redirect judged by the address asked, each as the rule says.
TEST_F(QuorvaneSizeCli, AWebPageWhereAFileWasAskedForIsNoSize) {
  const auto raw = [](const std::string& type, const std::string& name) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                               "\r\nContent-Length: 195\r\nConnection: close\r\n\r\n" + std::string(195, 'x');
    return s_server->Url("http", "/raw/" + Base64Url(answer) + name + "?close=1");
  };
  const std::string page = "Сервер ответил веб-страницей (195 байт), а не файлом.";
  struct Case {
    std::string address;
    bool isPage;
  };
  const Case cases[] = {
      {raw("text/html; charset=utf-8", "/setup.iso"), true},
      {raw("application/XHTML+xml", "/download"), true},
      {raw("text/html", "/"), false},
      {raw("TEXT/HTML", "/index.PHP"), false},
      {raw("text/html", "/about.html"), false},
      {raw("application/octet-stream", "/setup.iso"), false},
      {raw("text/plain", "/notes"), false},
      // the download that redirects to a login page is judged by the address asked
      {s_server->Url("http", "/redirect/" + Base64Url(raw("text/html", "/")) + "/setup.iso"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const auto plain = RunSize({c.address});
    EXPECT_EQ(plain.exitStatus, c.isPage ? 1 : 0);
    EXPECT_EQ(plain.out, c.isPage ? "" : "195\n");
    EXPECT_TRUE(plain.err.ends_with((c.isPage ? page : "Ответ получен.") + "\n")) << plain.err;
    if (!c.isPage) continue;
    const auto json = RunSize({"--json", c.address});
    EXPECT_NE(json.out.find("\"size\":null"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"outcome\":\"page\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"length\":195"), std::string::npos) << json.out;
    const auto pages = RunSize({"--pages", c.address});
    EXPECT_EQ(pages.exitStatus, 0);
    EXPECT_EQ(pages.out, "195\n");
    const auto list = RunSize({"--total", c.address});
    EXPECT_TRUE(list.out.starts_with("\t" + page + "\t")) << list.out;
  }
}

// A length sent compressed keeps its size and says so, and how; "identity" is no compression.
TEST_F(QuorvaneSizeCli, ACompressedLengthSaysSo) {
  const auto raw = [](const std::string& encoding) {
    const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\nContent-Encoding: " + encoding +
                               "\r\nContent-Length: 195\r\nConnection: close\r\n\r\n" + std::string(195, 'x');
    return s_server->Url("http", "/raw/" + Base64Url(answer) + "/backup.tar?close=1");
  };
  const auto gzip = RunSize({raw("gzip")});
  EXPECT_EQ(gzip.exitStatus, 0);
  EXPECT_EQ(gzip.out, "195\n");
  EXPECT_TRUE(gzip.err.ends_with("Ответ получен: длина в сжатом виде (gzip).\n")) << gzip.err;
  const auto json = RunSize({"--json", raw("GZIP")});
  EXPECT_NE(json.out.find("\"content_encoding\":\"gzip\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"size\":195"), std::string::npos) << json.out;
  const auto identity = RunSize({"--json", raw("identity")});
  EXPECT_NE(identity.out.find("\"content_encoding\":null"), std::string::npos) << identity.out;
  EXPECT_NE(identity.out.find("\"verdict_id\":1012"), std::string::npos) << identity.out;
}

// The name a download would be saved under: the server's, the extended form first, else the
// last segment of where the answer came from; never a path.
TEST_F(QuorvaneSizeCli, JsonNamesTheFile) {
  const auto raw = [](const std::string& headers, const std::string& name) {
    const std::string answer =
        "HTTP/1.1 200 OK\r\n" + headers + "Content-Length: 7\r\nConnection: close\r\n\r\n1234567";
    return s_server->Url("http", "/raw/" + Base64Url(answer) + name + "?close=1");
  };
  const std::string tree = MakeTempFolder();
  std::ofstream(tree + "/one file.bin") << "1234567";
  auto ftp = TestServer::Ftp(tree);
  const std::string moved = raw("", "/moved.bin");
  struct Case {
    std::string address;
    std::string fileName;  // as JSON writes it
  };
  const Case cases[] = {
      {raw("Content-Disposition: attachment; filename=\"fallback.txt\"; "
           "filename*=UTF-8''%E2%82%AC%20rates.txt\r\n",
           "/download.php"),
       "\"\xe2\x82\xac rates.txt\""},
      {raw("Content-Disposition: attachment; filename=\"../../etc/passwd\"\r\n", "/x"), "\"passwd\""},
      {raw("", "/%D1%84%D0%B0%D0%B9%D0%BB.iso"), "\"\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.iso\""},
      {raw("Content-Disposition: inline\r\n", "/"), "null"},
      {s_server->Url("http", "/redirect/" + Base64Url(moved) + "/asked.bin"), "\"moved.bin\""},
      {ftp->Url("ftp", "/one%20file.bin"), "\"one file.bin\""},
  };
  for (const Case& c : cases) {
    const auto json = RunSize({"--json", c.address});
    EXPECT_EQ(json.exitStatus, 0) << c.address << "\n" << json.err;
    EXPECT_NE(json.out.find("\"file_name\":" + c.fileName), std::string::npos) << c.address << "\n" << json.out;
  }
  std::filesystem::remove_all(tree);
}
