// The window on Wayland itself, under a headless sway run as an unprivileged user (as a desktop
// session is): a copy made by another program while the window is not focused reaches it
// through wl-paste's watch; without wl-paste, the log says once what is not seen.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "TestServers.h"

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A headless sway of its own; every program of the session runs as the session's user:
// "nobody" when the tests run as root (sway refuses root), else the tests' own user.
class SwaySession {
 public:
  SwaySession() : m_folder(MakeTempFolder()) {
    std::filesystem::permissions(m_folder, std::filesystem::perms::all);
    for (const char* folder : {"/run", "/home/Marrowby"}) std::filesystem::create_directories(m_folder + folder);
    std::ofstream(m_folder + "/home/Marrowby/Quorvane.conf") << "[Settings]\nLanguageFile=<main>\n";
    std::ofstream(m_folder + "/sway.conf") << "output HEADLESS-1 resolution 1024x768\n";
    if (geteuid() == 0) {
      for (const char* path : {"/run", "/home", "/home/Marrowby", "/home/Marrowby/Quorvane.conf"})
        EXPECT_EQ(chown((m_folder + path).c_str(), 65534, 65534), 0);
      std::filesystem::permissions(m_folder + "/sway.conf", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::others_read);
    }
    chmod((m_folder + "/run").c_str(), 0700);
    m_sway = Start({"sway", "-c", m_folder + "/sway.conf"},
                   {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline && !Ready();)
      std::this_thread::sleep_for(20ms);
  }
  ~SwaySession() {
    m_sway.reset();
    std::filesystem::remove_all(m_folder);
  }

  bool Ready() const { return std::filesystem::exists(m_folder + "/run/wayland-1"); }
  const std::string& Folder() const { return m_folder; }

  // A program of the session, its environment only what a session gives it and `more`.
  std::unique_ptr<ChildProcess> Start(std::vector<std::string> argv, const std::vector<std::string>& more = {},
                                      const std::string& path = "/usr/bin:/bin") const {
    std::vector<std::string> command;
    if (geteuid() == 0) command = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    command.insert(command.end(), {"env", "-i", "HOME=" + m_folder + "/home", "XDG_CONFIG_HOME=" + m_folder + "/home",
                                   "XDG_RUNTIME_DIR=" + m_folder + "/run", "WAYLAND_DISPLAY=wayland-1",
                                   "PATH=" + path, "LANG=C.UTF-8"});
    const std::string socket = SwaySocket();
    if (!socket.empty()) command.push_back("SWAYSOCK=" + socket);
    // A sanitizer build's programs keep the options the tests run with (suppressions, forks).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) command.push_back(std::string(name) + "=" + value);
    command.insert(command.end(), more.begin(), more.end());
    command.insert(command.end(), argv.begin(), argv.end());
    return std::make_unique<ChildProcess>(command);
  }
  ChildProcess::Result Run(const std::vector<std::string>& argv) const {
    auto program = Start(argv);
    const int status = program->Finish(10s);
    return {status, program->Stdout(), program->Stderr()};
  }
  std::string SwaySocket() const {
    if (!std::filesystem::exists(m_folder + "/run")) return {};
    for (const auto& entry : std::filesystem::directory_iterator(m_folder + "/run"))
      if (entry.path().filename().string().starts_with("sway-ipc.")) return entry.path().string();
    return {};
  }
  bool WaitForWindow(const std::string& title) const {
    // A sanitizer build on a busy machine starts a window in seconds, not tenths.
    for (const auto deadline = Clock::now() + 40s; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
      if (Run({"swaymsg", "-t", "get_tree"}).out.find("\"name\": \"" + title + "\"") != std::string::npos) return true;
    return false;
  }

 private:
  std::string m_folder;
  std::unique_ptr<ChildProcess> m_sway;
};

}  // namespace

TEST(WaylandClipboardE2E, ACopyElsewhereReachesTheUnfocusedWindow) {
  SwaySession session;
  ASSERT_TRUE(session.Ready()) << "headless sway did not start";
  const std::string log = session.Folder() + "/http.log";
  const auto server = TestServer::Http("http", log);
  auto window = session.Start({QUORVANE_EXE}, {"QT_QPA_PLATFORM=wayland"});
  ASSERT_TRUE(session.WaitForWindow("Quorvane 2.0")) << FileText(log);
  // Another workspace takes the focus, as another program would.
  EXPECT_EQ(session.Run({"swaymsg", "workspace", "2"}).exitStatus, 0);
  std::this_thread::sleep_for(500ms);

  const std::string address = server->Url("http", "/file/4242");
  EXPECT_EQ(session.Run({"sh", "-c", "printf %s '" + address + "' | wl-copy >/dev/null 2>&1"}).exitStatus, 0);
  bool asked = false;
  for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline && !asked; std::this_thread::sleep_for(50ms))
    asked = FileText(log).find("/file/4242 HTTP/") != std::string::npos;
  EXPECT_TRUE(asked) << "the window did not take the copy";
  window->Terminate();
}

TEST(WaylandClipboardE2E, WithoutWlPasteTheLogSaysWhatIsNotSeen) {
  SwaySession session;
  ASSERT_TRUE(session.Ready()) << "headless sway did not start";
  const std::string empty = session.Folder() + "/no-programs";
  std::filesystem::create_directories(empty);
  auto window = session.Start({QUORVANE_EXE}, {"QT_QPA_PLATFORM=wayland", "QT_LOGGING_RULES=quorvane.desktop.info=true"},
                              empty);
  ASSERT_TRUE(session.WaitForWindow("Quorvane 2.0"));
  window->Terminate();
  window->Finish(5s);
  const std::string said = window->Stderr();
  EXPECT_NE(said.find("Copies made in other programs are not seen"), std::string::npos) << said;
  EXPECT_EQ(said.find("Copies made in other programs are not seen"), said.rfind("Copies made in other programs are not seen"));
}
