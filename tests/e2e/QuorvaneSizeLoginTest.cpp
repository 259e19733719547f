// Links behind a login: -u, .netrc files and cookies reach the server that asked for them,
// and nowhere else; files that cannot serve are one line and status 2, never a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "QuorvaneSizeRun.h"
#include "TestServers.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kAnswered = "Ответ получен.";
const std::string kLoginNeeded = "Нужен вход (код 401).";
// "me:secret" as HTTP Basic sends it.
const std::string kBasicMeSecret = "Basic bWU6c2VjcmV0";

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class QuorvaneSizeLogin : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = MakeTempFolder();
    std::filesystem::create_directories(s_folder + "/nginx");
    s_nginx = TestServer::NginxAnswers(s_folder + "/nginx", s_folder + "/nginx.log").release();
  }
  static void TearDownTestSuite() {
    delete s_nginx;
    std::filesystem::remove_all(s_folder);
  }
  static std::string Nginx(const std::string& path) { return s_nginx->Url("http", path); }

  static std::string s_folder;
  static TestServer* s_nginx;
};
std::string QuorvaneSizeLogin::s_folder;
TestServer* QuorvaneSizeLogin::s_nginx = nullptr;

// Each way of giving a login or a cookie opens what nginx guards, and only that.
TEST_F(QuorvaneSizeLogin, EachWayOfGivingALoginOpensTheGuardedFile) {
  const std::string netrc = s_folder + "/netrc";
  WriteFile(netrc, "machine 127.0.0.1\n  login me\n  password secret\n");
  const std::string cookies = s_folder + "/cookies.txt";
  WriteFile(cookies, "# Netscape HTTP Cookie File\n\n#HttpOnly_127.0.0.1\tFALSE\t/members\tFALSE\t0\tsession\tletmein\r\n");
  const std::string wrongPathCookies = s_folder + "/other-path.txt";
  WriteFile(wrongPathCookies, "127.0.0.1\tFALSE\t/private\tFALSE\t0\tsession\tletmein\n");
  const std::string home = s_folder + "/home";
  std::filesystem::create_directories(home);
  WriteFile(home + "/.netrc", "machine 127.0.0.1 login me password secret\n");

  const std::string privateFile = Nginx("/private/file.bin");
  const std::string membersFile = Nginx("/members/file.bin");
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string out;
    std::string verdict;
  } cases[] = {
      {{privateFile}, {}, "", kLoginNeeded},
      {{"-u", "me:secret", privateFile}, {}, "123 456\n", kAnswered},
      {{"--user=me:wrong", privateFile}, {}, "", kLoginNeeded},
      {{"--netrc-file", netrc, privateFile}, {}, "123 456\n", kAnswered},
      {{"--netrc", privateFile}, {"HOME=" + home}, "123 456\n", kAnswered},
      {{"--netrc-optional", privateFile}, {"HOME=" + s_folder + "/nowhere"}, "", kLoginNeeded},
      // A login in the address comes first, as it does for FTP.
      {{"-u", "me:wrong", Nginx("/private/file.bin").replace(0, 7, "http://me:secret@")}, {}, "123 456\n", kAnswered},
      {{membersFile}, {}, "", "Сервер ответил веб-страницей"},
      {{"-b", "session=letmein", membersFile}, {}, "234 567\n", kAnswered},
      {{"--cookie", "theme=dark; session=letmein", membersFile}, {}, "234 567\n", kAnswered},
      {{"-b", cookies, membersFile}, {}, "234 567\n", kAnswered},
      {{"-b", wrongPathCookies, membersFile}, {}, "", "Сервер ответил веб-страницей"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto result = RunSize(c.arguments, c.environment);
    EXPECT_EQ(result.out, c.out);
    EXPECT_NE(result.err.find(c.verdict), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("secret"), std::string::npos);
  }
}

// What else a real server sends that a size must not hide: a body it compresses whatever
// was asked (the length is the compressed one), and a certificate no authority signed.
TEST_F(QuorvaneSizeLogin, NginxsCompressedAndUnsignedAnswersSaySo) {
  const auto compressed = RunSize({"--json", Nginx("/compressed/notes.txt")});
  EXPECT_EQ(compressed.exitStatus, 0) << compressed.err;
  EXPECT_NE(compressed.out.find("\"verdict_id\":1026"), std::string::npos) << compressed.out;
  EXPECT_NE(compressed.out.find("\"content_encoding\":\"gzip\""), std::string::npos) << compressed.out;
  EXPECT_NE(compressed.err.find("в сжатом виде (gzip)."), std::string::npos) << compressed.err;

  const std::string work = s_folder + "/tls";
  std::filesystem::create_directories(work);
  const auto tls = TestServer::Nginx(work, s_folder + "/tls.log", {{"file.bin", 777}});
  const std::string address = tls->Url("https", "/file.bin");
  EXPECT_EQ(RunSize({"--https", address}).exitStatus, 1);
  const auto unverified = RunSize({"--https", "-k", address});
  EXPECT_EQ(unverified.exitStatus, 0) << unverified.err;
  EXPECT_EQ(unverified.out, "777\n");
  const auto trusted = RunSize({"--https", "--cacert", TestServer::TlsCertificate(), address});
  EXPECT_EQ(trusted.out, "777\n") << trusted.err;
}

// nginx's Content-Disposition names the file in both its forms, the extended one first;
// without one, the address does.
TEST_F(QuorvaneSizeLogin, NginxsContentDispositionNamesTheFile) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{Nginx("/disposition/plain.bin")}, "\"annual report.pdf\""},
      {{Nginx("/disposition/star.bin")}, "\"\xd0\xbe\xd1\x82\xd1\x87\xd1\x91\xd1\x82.pdf\""},
      {{"-u", "me:secret", Nginx("/private/file.bin")}, "\"file.bin\""},
  };
  for (const auto& [arguments, fileName] : cases) {
    std::vector<std::string> withJson = {"--json"};
    withJson.insert(withJson.end(), arguments.begin(), arguments.end());
    const auto result = RunSize(withJson);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("\"file_name\":" + fileName), std::string::npos) << result.out;
  }
}

// A list shares one cookie jar: the file's cookies reach every address they are for.
TEST_F(QuorvaneSizeLogin, AListSendsTheCookieFileToEveryAddress) {
  const std::string cookies = s_folder + "/list-cookies.txt";
  WriteFile(cookies, "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tletmein\n");
  std::vector<std::string> arguments = {"--parallel", "4", "-b", cookies, "-u", "me:secret"};
  for (int i = 0; i < 6; ++i) {
    arguments.push_back(Nginx("/members/file.bin?" + std::to_string(i)));
    arguments.push_back(Nginx("/private/file.bin?" + std::to_string(i)));
  }
  const auto result = RunSize(arguments);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  std::string expected;
  for (int i = 0; i < 6; ++i)
    expected += "234567\t" + kAnswered + "\t" + Nginx("/members/file.bin?" + std::to_string(i)) + "\n" + "123456\t" +
                kAnswered + "\t" + Nginx("/private/file.bin?" + std::to_string(i)) + "\n";
  EXPECT_EQ(result.out, expected);
}

// Redirected to another port and to another loopback address, whose servers log every
// request: neither the login nor an inline cookie goes along; the first server got both.
TEST_F(QuorvaneSizeLogin, NoLoginOrCookieFollowsARedirectElsewhere) {
  const std::string firstLog = s_folder + "/first.log";
  const std::string otherPortLog = s_folder + "/other-port.log";
  const std::string otherAddressLog = s_folder + "/other-address.log";
  const auto first = TestServer::Http("http", firstLog);
  const auto otherPort = TestServer::Http("http", otherPortLog);
  const auto otherAddress = TestServer::Http("http", otherAddressLog, "127.0.0.2");
  const std::string netrc = s_folder + "/redirect-netrc";
  WriteFile(netrc, "machine 127.0.0.1 login me password secret\n");

  // What each server's log gained in one run.
  std::map<std::string, std::size_t> seen;
  const auto newInLog = [&seen](const std::string& log) {
    const std::string text = FileText(log);
    const std::string added = text.substr(std::min(seen[log], text.size()));
    seen[log] = text.size();
    return added;
  };
  const struct {
    const TestServer* target;
    std::string targetLog;
    std::vector<std::string> login;
    bool targetGetsALogin;
  } cases[] = {
      {otherPort.get(), otherPortLog, {"-u", "me:secret"}, false},
      {otherAddress.get(), otherAddressLog, {"-u", "me:secret"}, false},
      {otherAddress.get(), otherAddressLog, {"--netrc-file", netrc}, false},
      // A .netrc names a machine, not a port: the same host's other port is that machine.
      {otherPort.get(), otherPortLog, {"--netrc-file", netrc}, true},
  };
  for (const auto& c : cases) {
    const std::string address = first->Url("http", "/redirect/" + Base64Url(c.target->Url("http", "/file/4321")));
    SCOPED_TRACE(address + " " + c.login.front());
    std::vector<std::string> arguments = c.login;
    arguments.insert(arguments.end(), {"-b", "session=letmein", "--json", address});
    const auto result = RunSize(arguments);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("\"size\":4321"), std::string::npos) << result.out;
    for (const std::string& secret : {std::string("secret"), std::string("letmein"), kBasicMeSecret})
      EXPECT_EQ((result.out + result.err).find(secret), std::string::npos) << secret;
    const std::string firstSaw = newInLog(firstLog);
    EXPECT_NE(firstSaw.find("Authorization: " + kBasicMeSecret), std::string::npos) << firstSaw;
    EXPECT_NE(firstSaw.find("Cookie: session=letmein"), std::string::npos) << firstSaw;
    const std::string targetSaw = newInLog(c.targetLog);
    EXPECT_NE(targetSaw.find("/file/4321"), std::string::npos);
    EXPECT_EQ(targetSaw.find("Authorization") != std::string::npos, c.targetGetsALogin) << targetSaw;
    // A cookie is its host's, whatever the port, as browsers send it; another host gets none.
    EXPECT_EQ(targetSaw.find("letmein") != std::string::npos, c.target == otherPort.get()) << targetSaw;
  }
}

// What cannot serve as a login or cookie file is one line that names it, and status 2,
// before anything is asked: a FIFO without a writer holds nothing up.
TEST_F(QuorvaneSizeLogin, AFileThatCannotServeIsOneLineAndStatusTwo) {
  const std::string files = s_folder + "/unfit";
  std::filesystem::create_directories(files + "/folder");
  ASSERT_EQ(mkfifo((files + "/fifo").c_str(), 0600), 0);
  {
    std::ofstream large(files + "/large", std::ios::binary);
    large << std::string(1024 * 1024 + 1, '#');
  }
  struct Unfit {
    std::string path;
    std::string reason;
  } const unfit[] = {
      {files + "/missing", "No such file or directory"},
      {files + "/folder", "not a regular file"},
      {files + "/fifo", "not a regular file"},
      {files + "/large", "larger than 1 MiB"},
  };
  for (const auto& file : unfit) {
    for (const std::string option : {"--netrc-file", "--cookie", "--netrc-optional"}) {
      std::vector<std::string> arguments = {option};
      std::vector<std::string> environment;
      if (option == "--netrc-optional") {
        // ~/.netrc is the file: a missing one is no error there.
        const std::string home = files + "/home-" + std::filesystem::path(file.path).filename().string();
        std::filesystem::create_directories(home);
        if (file.path.ends_with("missing")) continue;
        std::filesystem::create_symlink(file.path, home + "/.netrc");
        environment.push_back("HOME=" + home);
      } else {
        arguments.push_back(file.path);
      }
      arguments.push_back(Nginx("/private/file.bin"));
      SCOPED_TRACE(option + " " + file.path);
      const auto start = Clock::now();
      const auto result = RunSize(arguments, environment);
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
      EXPECT_EQ(result.exitStatus, 2);
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
      EXPECT_NE(result.err.find(file.reason), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(option == "--netrc-optional" ? "/.netrc'" : file.path), std::string::npos) << result.err;
    }
  }
}

// A secret option is taken only when written in full: a beginning shared with another
// option is ambiguous, and none reaches a credential by a shorter name.
TEST_F(QuorvaneSizeLogin, ASecretNeverGoesToAnOptionByItsBeginning) {
  const std::string address = Nginx("/private/file.bin");
  const struct {
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {{"--us", "me:secret", address}, "ambiguous option '--us'"},
      {{"--use=me:secret", address}, "ambiguous option '--use'"},
      {{"--cook", "session=letmein", address}, "option '--cook' must be written in full (--cookie)"},
      {{"--cookie", "session=let\tmein", address}, "invalid --cookie value"},
      {{"-u", "me", address}, "standard input is no terminal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const auto result = RunSize(c.arguments);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("secret"), std::string::npos) << result.err;
  }
  // The agent is still reached by its own beginning.
  const auto agent = RunSize({"--user-a", "Tester", "-u", "me:secret", address});
  EXPECT_EQ(agent.exitStatus, 0) << agent.err;
}

// Others who list processes see the user's name, not the password.
TEST_F(QuorvaneSizeLogin, ThePasswordIsBlankedInTheArgumentList) {
  const std::string log = s_folder + "/slow.log";
  const auto slow = TestServer::Http("http", log);
  ChildProcess run({QUORVANE_SIZE_EXE, "-u", "me:secret", slow->Url("http", "/file/10?delay=3")}, {BuiltInTextsSettings()});
  // Once the server has the request, the options have long been read.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (FileText(log).find("/file/10") == std::string::npos && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string commandLine = FileText("/proc/" + std::to_string(run.Pid()) + "/cmdline");
  std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
  EXPECT_NE(commandLine.find("-u me:"), std::string::npos) << commandLine;
  EXPECT_EQ(commandLine.find("secret"), std::string::npos) << commandLine;
  EXPECT_EQ(run.Finish(std::chrono::seconds(20)), 0) << run.Stderr();
  EXPECT_NE(FileText(log).find("Authorization: " + kBasicMeSecret), std::string::npos);
}

// quorvane-size on a terminal of its own (a pseudo-terminal), as a user runs it.
class TerminalRun {
 public:
  explicit TerminalRun(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUORVANE_SIZE_EXE);
    m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
    if (m_pid == 0) {
      std::vector<char*> argv;
      for (auto& argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      const std::string settings = BuiltInTextsSettings();
      putenv(const_cast<char*>(settings.c_str()));
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (m_pid > 0 && Wait() < 0) kill(m_pid, SIGKILL), waitpid(m_pid, nullptr, 0);
    if (m_master >= 0) close(m_master);
  }
  // Reads what the terminal shows until `part` appears or `timeout` passes.
  bool ReadUntil(const std::string& part, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (m_shown.find(part) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd wait{m_master, POLLIN, 0};
      if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t got = read(m_master, chunk, sizeof chunk);
      if (got <= 0) return false;  // EIO: the terminal's last reader has gone
      m_shown.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  }
  void Type(const std::string& text) { ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  // The exit status, or -1 when it did not end within 20 s.
  int Wait() {
    for (int i = 0; i < 400; ++i) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // Whatever is still shown is read; a terminal already left ends the read at once.
      if (!ReadUntil("\x01", std::chrono::milliseconds(50))) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }
  bool EchoIsOn() const {
    termios settings{};
    return tcgetattr(m_master, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  }
  const std::string& Shown() const { return m_shown; }

 private:
  pid_t m_pid = -1;
  int m_master = -1;
  std::string m_shown;
};

// Without a password, the terminal is asked for one, which is not echoed; Ctrl+C at the
// prompt leaves the terminal echoing again.
TEST_F(QuorvaneSizeLogin, APasswordIsAskedOnTheTerminalWithoutEcho) {
  {
    TerminalRun run({"-u", "me", Nginx("/private/file.bin")});
    ASSERT_TRUE(run.ReadUntil("Enter the password for 'me': ", std::chrono::seconds(20))) << run.Shown();
    EXPECT_FALSE(run.EchoIsOn());
    run.Type("secret\n");
    EXPECT_TRUE(run.ReadUntil("123 456", std::chrono::seconds(20))) << run.Shown();
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(run.Shown().find("secret"), std::string::npos) << run.Shown();
  }
  {
    TerminalRun run({"-u", "me", Nginx("/private/file.bin")});
    ASSERT_TRUE(run.ReadUntil("Enter the password", std::chrono::seconds(20))) << run.Shown();
    run.Type("\x03");  // the terminal's interrupt character: SIGINT
    EXPECT_EQ(run.Wait(), 130);
    EXPECT_TRUE(run.EchoIsOn());
  }
}

}  // namespace
