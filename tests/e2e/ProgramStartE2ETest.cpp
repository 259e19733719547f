#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RealWindow.h"
#include "TestServers.h"
#include "XvfbDisplay.h"

using namespace std::chrono_literals;

// How the program starts from a terminal: the two options it has, and a start where no
// window can open.

namespace {

// A private settings and runtime folder, so no running copy takes the start over.
struct PrivateHome {
  std::string path = MakeTempFolder();
  ~PrivateHome() { std::filesystem::remove_all(path); }
  std::vector<std::string> Environment(const std::string& display, const std::string& wayland) const {
    return {"DISPLAY=" + display, "WAYLAND_DISPLAY=" + wayland, "QT_QPA_PLATFORM=", "XDG_CONFIG_HOME=" + path,
            "XDG_RUNTIME_DIR=" + path};
  }
};

std::string UnusedDisplay() {
  for (int number = 990;; ++number)
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) return ":" + std::to_string(number);
}

}  // namespace

// Both answer on standard output and end at once, though a display is there to open a
// window on (a window would hold the process until the timeout).
TEST(ProgramStartE2E, HelpAndVersionAnswerWithoutAWindow) {
  XvfbDisplay display;
  PrivateHome home;
  struct Case {
    const char* option;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"--help", {"Usage: quorvane [ADDRESS]\n", home.path + "/Marrowby/Quorvane.conf", "man quorvane"}},
      {"--version", {"quorvane 2.0\n"}},
  };
  for (const Case& c : cases) {
    const auto run = ChildProcess::Run({QUORVANE_EXE, c.option}, 10s, home.Environment(display.Name(), ""));
    EXPECT_EQ(run.exitStatus, 0) << c.option << "\n" << run.err;
    for (const std::string& text : c.expected) EXPECT_NE(run.out.find(text), std::string::npos) << c.option << ": " << run.out;
    EXPECT_EQ(run.err, "") << c.option;
  }
  EXPECT_EQ(ChildProcess::Run({QUORVANE_EXE, "--version"}, 10s, home.Environment(display.Name(), "")).out,
            "quorvane 2.0\n");
  EXPECT_FALSE(std::filesystem::exists(home.path + "/Marrowby/Quorvane.conf")) << "nothing is written";
}

// Anything else, options that merely look alike included, is the address, exactly as given.
TEST(ProgramStartE2E, AnyOtherArgumentIsTheAddress) {
  XvfbDisplay display;
  for (const std::string argument : {"--help=1", "-h", "--Version"}) {
    RealWindow window(display, {argument}, "LanguageFile=QVN_eng.lng");
    const std::string id = window.WindowId();
    ASSERT_FALSE(id.empty()) << argument << "\n" << window.Diagnosis();
    window.Keys(id, {"alt+u", "ctrl+a", "ctrl+c"});
    EXPECT_EQ(display.Run({"xclip", "-o", "-selection", "clipboard"}, 5s).out, argument);
  }
}

// No display named, or one named that does not open (an X server that is not there, a Wayland
// socket that is not there): one plain line on stderr and status 1, never Qt's abort.
TEST(ProgramStartE2E, WithoutADisplayOneLineSaysSo) {
  PrivateHome home;
  struct Case {
    const char* what;
    std::string display, wayland;
  };
  const Case cases[] = {
      {"none named", "", ""},
      {"an X server that is not there", UnusedDisplay(), ""},
      {"a Wayland socket that is not there", "", "no-such-compositor"},
      {"neither there", UnusedDisplay(), "no-such-compositor"},
  };
  for (const Case& c : cases) {
    const auto run =
        ChildProcess::Run({QUORVANE_EXE, "http://127.0.0.1:9/file"}, 20s, home.Environment(c.display, c.wayland));
    EXPECT_EQ(run.exitStatus, 1) << c.what << "\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << "\n" << run.err;
    EXPECT_EQ(run.err.rfind("quorvane: no display to open a window on", 0), 0u) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find("quorvane-size"), std::string::npos) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
}
