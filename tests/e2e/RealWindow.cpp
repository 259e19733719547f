/*
 * Runs the program under test on a virtual X display, with a private temporary home for its
 * settings file and runtime folder, and drives it with xdotool and xclip run on that display. The
 * constructor prepares the home and starts the program at once. Reading the size box presses keys,
 * then reads the clipboard. The polling helpers retry on short sleeps rather than block. The
 * destructor and Diagnosis both end the program and wait up to 5 s for it; only the destructor
 * removes the home.
 */
#include "RealWindow.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include "TestServers.h"

using namespace std::chrono_literals;

RealWindow::RealWindow(const XvfbDisplay& display, const std::vector<std::string>& arguments,
                       const std::string& settings, const std::string& program,
                       const std::vector<std::string>& environment)
    : m_display(display),
      m_home(WithSettings(settings)),
      m_executable(program),
      m_environment(environment),
      m_program([&arguments, &program] {
        // The program path comes first as argv[0], then the caller's arguments.
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Environment() reads m_home and m_environment here; this works only because both are
        // declared, and so initialized, before m_program.
        return argv;
      }(), Environment()) {}

RealWindow::~RealWindow() {
  // The program is ended before its home is removed, so it is no longer using that folder.
  m_program.Terminate();
  m_program.Finish(5s);
  std::filesystem::remove_all(m_home);
}

ChildProcess::Result RealWindow::StartAgain(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {m_executable};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return ChildProcess::Run(argv, 20s, Environment());
}

std::string RealWindow::WindowId(const std::string& title) {
  // Polls every 100 ms for up to 20 s, and gives each search at most 5 s.
  for (const auto deadline = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < deadline;) {
    const auto found = m_display.Run({"xdotool", "search", "--onlyvisible", "--name", title}, 5s);
    // xdotool prints one window id per line; only the first match is kept.
    if (!found.out.empty()) return found.out.substr(0, found.out.find('\n'));
    std::this_thread::sleep_for(100ms);
  }
  return "";
}

void RealWindow::Keys(const std::string& window, const std::vector<std::string>& keys) {
  // Focusing with --sync first keeps the keys from reaching whichever window had the focus before.
  m_display.Run({"xdotool", "windowfocus", "--sync", window});
  std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers"};
  argv.insert(argv.end(), keys.begin(), keys.end());
  m_display.Run(argv);
}

std::string RealWindow::SizeText(const std::string& window) {
  // Alt+U reaches the URL box through its label; the size box follows it in the tab order.
  Keys(window, {"alt+u", "Tab", "ctrl+a", "ctrl+c"});
  return m_display.Run({"xclip", "-o", "-selection", "clipboard"}, 5s).out;
}

std::string RealWindow::WaitForSizeText(const std::string& window, const std::string& expected) {
  std::string size;
  // 50 tries with 100 ms pauses make about 5 s, plus the time each read takes.
  for (int attempt = 0; attempt < 50 && size != expected; ++attempt) {
    size = SizeText(window);
    if (size != expected) std::this_thread::sleep_for(100ms);
  }
  return size;
}

std::string RealWindow::StoredSettings() const {
  std::ifstream in(m_home + "/config/Marrowby/Quorvane.conf", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string RealWindow::Diagnosis() {
  const std::string windows = m_display.Run({"xwininfo", "-root", "-tree"}, 5s).out;
  const bool running = m_program.IsRunning();
  // Diagnosis ends the program so that Stderr() holds everything it wrote.
  m_program.Terminate();
  m_program.Finish(5s);
  return std::string(running ? "the program ran on" : "the program had ended") + "; windows:\n" + windows +
         "stderr:\n" + m_program.Stderr();
}

// A private home (mode 0700) for the settings and the instance channel, so that windows
// of tests running side by side never hand their addresses over to each other.
std::string RealWindow::WithSettings(const std::string& settings) {
  const std::string home = MakeTempFolder();
  std::filesystem::create_directories(home + "/config/Marrowby");
  // With empty settings no file is written, so the program starts with nothing stored.
  if (!settings.empty()) std::ofstream(home + "/config/Marrowby/Quorvane.conf") << "[Settings]\n" << settings << "\n";
  return home;
}

std::vector<std::string> RealWindow::Environment() const {
  // Emptied proxy variables and no_proxy=* keep requests to the local test servers direct; the
  // caller's entries are appended after these.
  std::vector<std::string> environment = {"DISPLAY=" + m_display.Name(), "XDG_CONFIG_HOME=" + m_home + "/config",
                                          "XDG_RUNTIME_DIR=" + m_home,   "QT_QPA_PLATFORM=xcb",
                                          "http_proxy=",                 "HTTP_PROXY=",
                                          "no_proxy=*"};
  environment.insert(environment.end(), m_environment.begin(), m_environment.end());
  return environment;
}
