#include <gtest/gtest.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "Eventually.h"
#include "FakeDesktop.h"
#include "ChildProcess.h"
#include "TestServers.h"
#include "AnsweredBoxes.h"
#include "TestServices.h"
#include "controls/CHyperLink.h"
#include "desktop/LinkOpener.h"
#include "desktop/WarningBox.h"

using namespace std::chrono_literals;

namespace {

// Runs the test on a FakeDesktop: this process's environment is that desktop's until the end.
class OnFakeDesktop {
 public:
  explicit OnFakeDesktop(const FakeDesktop& desktop) {
    for (const std::string& entry : desktop.Environment()) {
      const std::string name = entry.substr(0, entry.find('='));
      m_saved.push_back({name, qEnvironmentVariableIsSet(name.c_str())
                                   ? std::optional<QByteArray>(qgetenv(name.c_str()))
                                   : std::nullopt});
      qputenv(name.c_str(), QByteArray::fromStdString(entry.substr(name.size() + 1)));
    }
  }
  ~OnFakeDesktop() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        qputenv(name.c_str(), *value);
      else
        qunsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<QByteArray>>> m_saved;
};

// Opens `target` through the link layer and waits for the result.
std::optional<LinkOpener::Result> OpenAndWait(const QString& target, std::chrono::milliseconds timeout = 8s) {
  QObject context;
  std::optional<LinkOpener::Result> result;
  CHyperLink::OpenTarget(target, &context, [&result](LinkOpener::Result outcome) { result = outcome; });
  Eventually([&] { return result.has_value(); }, timeout);
  return result;
}

// Opens `target` through the link layer in a process of its own on `desktop` (GIO reads a
// desktop once per process) and gives the result's name, or what went wrong.
std::string OpenOnDesktop(const FakeDesktop& desktop, const std::string& target) {
  const ChildProcess::Result probe = ChildProcess::Run({QUORVANE_LINK_OPEN_PROBE, target}, 20s, desktop.Environment());
  if (probe.exitStatus != 0) return "probe ended with " + std::to_string(probe.exitStatus) + ": " + probe.err;
  return probe.out.substr(0, probe.out.find('\n'));
}

std::string DesktopEntry(const std::string& exec, const std::string& more = "") {
  return "[Desktop Entry]\nType=Application\nName=Test\nExec=" + exec + "\n" + more;
}

// A link in a dialog, attached, shown and painted.
struct ShownLink {
  explicit ShownLink(const QString& text, const QString& target = "") {
    link = new CHyperLink(TestServices::Get().Texts(), &dialog);
    link->setText(text);
    link->SetTarget(target);
    link->PreSubclassWindow();
    link->setGeometry(10, 10, 200, 30);
    dialog.resize(220, 50);
    dialog.show();
  }
  QDialog dialog;
  CHyperLink* link;
};

std::string RecordedCallsText(const FakeDesktop& desktop) {
  std::string text;
  for (const auto& call : desktop.Calls()) {
    for (const auto& word : call) text += "[" + word + "] ";
    text += "\n";
  }
  return text;
}

}  // namespace

TEST(CHyperLink, AttachingFillsAnEmptyTargetOrAnEmptyText) {
  struct Case {
    const char* name;
    QString text, target;
    QString shown, opens;
  } cases[] = {
      {"text only: opens its text", "www.example.org", "", "www.example.org", "www.example.org"},
      {"target only: shows it", "", "mailto:help@example.org", "mailto:help@example.org", "mailto:help@example.org"},
      {"both: each its own", "Home", "https://example.org/", "Home", "https://example.org/"},
  };
  for (const Case& each : cases) {
    ShownLink shown(each.text, each.target);
    EXPECT_EQ(shown.link->text(), each.shown) << each.name;
    EXPECT_EQ(shown.link->Target(), each.opens) << each.name;
  }
  ShownLink later("help@example.org");
  later.link->SetTarget("mailto:help@example.org");
  EXPECT_EQ(later.link->text(), "help@example.org") << "a target set after attaching leaves the text";
  EXPECT_EQ(later.link->Target(), "mailto:help@example.org");
}

// Blue underlined text on the dialog's own background, the pointing hand, and the same blue
// after the pointer came over it and after a click.
TEST(CHyperLink, LooksLikeALinkInEveryState) {
  FakeDesktop desktop;
  OnFakeDesktop environment(desktop);  // nothing opens links here: a click ends in the message
  AnsweredBoxes boxes;
  ShownLink shown("help@example.org");
  CHyperLink* link = shown.link;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.dialog));

  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->font().family(), shown.dialog.font().family()) << "the dialog's font, underlined";
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(link->autoFillBackground());

  auto paintedColours = [&] {
    const QImage image = shown.dialog.grab().toImage();
    const QRect area = link->geometry();
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
  };
  const QRgb background = shown.dialog.palette().color(QPalette::Window).rgb();
  const std::set<QRgb> before = paintedColours();
  EXPECT_TRUE(before.count(qRgb(0, 0, 255))) << "the underline is drawn in pure blue";
  EXPECT_TRUE(before.count(background)) << "the dialog's background shows around the text";

  QTest::mouseMove(link, link->rect().center());
  QEnterEvent enter(link->rect().center(), link->mapToGlobal(link->rect().center()),
                    link->mapToGlobal(link->rect().center()));
  QCoreApplication::sendEvent(link, &enter);
  EXPECT_EQ(paintedColours(), before) << "no hover colour";

  QSignalSpy finished(link, &CHyperLink::OpenFinished);
  QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
  ASSERT_TRUE(Eventually([&] { return finished.count() == 1; }, 8s));
  EXPECT_EQ(paintedColours(), before) << "no visited colour";
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    EXPECT_EQ(link->palette().color(group, QPalette::WindowText), QColor(0, 0, 255)) << group;
}

// With nothing on the desktop to open a link: the message with the code, titled with the
// program's name, in the built-in or the loaded language, the code filled in safely.
TEST(CHyperLink, AClickThatOpensNothingShowsTheMessageWithItsCode) {
  FakeDesktop desktop;
  OnFakeDesktop environment(desktop);
  AnsweredBoxes boxes;
  ShownLink shown("www.example.org", "https://www.example.org/quorvane/");
  QSignalSpy finished(shown.link, &CHyperLink::OpenFinished);

  QTest::mouseClick(shown.link, Qt::LeftButton, {}, shown.link->rect().center());
  ASSERT_TRUE(Eventually([&] { return finished.count() == 1; }, 8s));
  EXPECT_EQ(finished.at(0).at(0).value<LinkOpener::Result>(), LinkOpener::Result::NoAssociation);
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(boxes.titles[0], "quorvane_gui_tests");
  EXPECT_EQ(boxes.texts[0], "Не удалось выполнить команду.\nКод ошибки: 31.");

  const std::string folder = MakeTempFolder();
  std::ofstream(folder + "/t.lng", std::ios::binary) << "1001=%s%n failed %%: %d (%d)\r\n";
  TestServices::Get().Languages().LoadFromPath(folder + "/t.lng", false);
  CHyperLink::ShowOpenError(&shown.dialog, TestServices::Get().Texts(), 2);
  TestServices::Get().Languages().LoadLanguageFile("<main>", true);
  std::filesystem::remove_all(folder);
  ASSERT_EQ(boxes.texts.size(), 2);
  EXPECT_EQ(boxes.texts[1], "%s%n failed %: 2 (%d)");

  // A press dragged off the link opens nothing.
  QTest::mousePress(shown.link, Qt::LeftButton, {}, shown.link->rect().center());
  QTest::mouseRelease(shown.link, Qt::LeftButton, {}, shown.link->rect().bottomRight() + QPoint(20, 20));
  QTest::qWait(200);
  EXPECT_EQ(finished.count(), 1);
}

// Each way of opening in turn, until one opens the target: the handler the desktop sets for
// the address's scheme (GIO); where GIO has none, xdg-open, which has opened it only when it
// says so; then the handler for web pages (GIO). A handler GIO cannot start, or an entry
// naming a program that is not there, never counts as opened.
TEST(LinkOpener, TriesEachWayInTurnUntilOneOpensTheTarget) {
  const std::string target = "https://www.example.org/quorvane/";
  const std::string terminal = "Terminal=true\n";  // no terminal here to start it in: GIO's launch error
  struct Case {
    const char* name;
    std::optional<std::string> schemeHandler;  // scheme-app.desktop, the choice for https
    const char* openerStatus;                  // xdg-open's, or nullptr for none
    std::optional<std::string> webPageHandler;  // web-browser.desktop, the choice for text/html
    const char* result;
    std::vector<std::string> started;  // sorted
  } cases[] = {
      {"the scheme's handler opens it: nothing else runs", DesktopEntry("scheme-app %u"), "0",
       DesktopEntry("web-browser %u"), "Opened", {"scheme-app"}},
      {"GIO has none: xdg-open opens it", std::nullopt, "0", DesktopEntry("web-browser %u"), "Opened", {"xdg-open"}},
      {"xdg-open finds nothing to open with: the web page handler", std::nullopt, "4",
       DesktopEntry("web-browser %u"), "Opened", {"web-browser", "xdg-open"}},
      {"xdg-open is killed: the web page handler", std::nullopt, "kill", DesktopEntry("web-browser %u"), "Opened",
       {"web-browser", "xdg-open"}},
      {"no xdg-open: the web page handler", std::nullopt, nullptr, DesktopEntry("web-browser %u"), "Opened",
       {"web-browser"}},
      {"nothing opens it", std::nullopt, "4", std::nullopt, "NoAssociation", {"xdg-open"}},
      {"the scheme's handler cannot start: the web page handler, xdg-open not asked",
       DesktopEntry("scheme-app %u", terminal), "0", DesktopEntry("web-browser %u"), "Opened", {"web-browser"}},
      {"the scheme's handler cannot start, no web page handler: its error", DesktopEntry("scheme-app %u", terminal),
       "0", std::nullopt, "HandlerNotStarted", {}},
      {"the web page handler cannot start", std::nullopt, "4", DesktopEntry("web-browser %u", terminal),
       "HandlerNotStarted", {"xdg-open"}},
      {"entries naming missing programs are no handlers", DesktopEntry("/nonexistent/scheme-app %u"), nullptr,
       DesktopEntry("missing-browser %u"), "NoAssociation", {}},
  };
  for (const Case& each : cases) {
    FakeDesktop desktop;
    for (const char* program : {"scheme-app", "web-browser"}) desktop.AddRecorder(program);
    if (each.openerStatus) desktop.AddRecorder("xdg-open", each.openerStatus);
    // Both are always chosen: an entry that is not there is no handler.
    desktop.SetDefault("x-scheme-handler/https", "scheme-app.desktop");
    desktop.SetDefault("text/html", "web-browser.desktop");
    if (each.schemeHandler) desktop.WriteDesktopEntry("scheme-app.desktop", *each.schemeHandler);
    if (each.webPageHandler) desktop.WriteDesktopEntry("web-browser.desktop", *each.webPageHandler);

    EXPECT_EQ(OpenOnDesktop(desktop, target), each.result) << each.name;
    std::vector<std::vector<std::string>> expected;
    for (const std::string& program : each.started) expected.push_back({program, target});
    Eventually([&] { return desktop.Calls().size() >= expected.size(); });
    QTest::qWait(100);  // room for a call that should not come
    EXPECT_EQ(desktop.Calls(), expected) << each.name << "\n" << RecordedCallsText(desktop);
  }
}

// The handler's command line is the desktop's own: GIO puts the target where the field code
// stands, one argument whatever it holds, keeps the words around it, and no shell reads it.
TEST(LinkOpener, TheHandlerGetsTheTargetAsOneArgumentWhereItsFieldCodeStands) {
  FakeDesktop desktop;
  desktop.AddRecorder("test-browser");
  const std::string planted = desktop.Root() + "/planted";
  const std::string shellBait = "one; $(touch " + planted + ") `touch " + planted + "`";
  const std::string hostile = "https://example.org/a b\";touch " + planted + ";$(touch " + planted + ")\n`touch " +
                              planted + "`' 100%u";
  struct Case {
    const char* name;
    std::string exec;
    std::vector<std::string> arguments;
  } cases[] = {
      {"%u among other words", "test-browser \"" + shellBait + "\" --new-window %u --after",
       {shellBait, "--new-window", hostile, "--after"}},
      {"%U", "test-browser %U", {hostile}},
  };
  for (const Case& each : cases) {
    desktop.WriteDesktopEntry("test-browser.desktop", DesktopEntry(each.exec));
    desktop.SetDefault("x-scheme-handler/https", "test-browser.desktop");
    EXPECT_EQ(OpenOnDesktop(desktop, hostile), "Opened") << each.name;
    std::vector<std::string> expected = {"test-browser"};
    expected.insert(expected.end(), each.arguments.begin(), each.arguments.end());
    ASSERT_TRUE(Eventually([&] { return desktop.Calls().size() == 1; })) << each.name;
    EXPECT_EQ(desktop.Calls()[0], expected) << each.name << "\n" << RecordedCallsText(desktop);
    std::filesystem::remove_all(desktop.Root() + "/calls");
    std::filesystem::create_directory(desktop.Root() + "/calls");
  }
  EXPECT_FALSE(std::filesystem::exists(planted)) << "something ran a shell";
}

// A helper that never answers is not waited for on the UI thread, and not for ever: an
// xdg-open still busy has handed the target to a program it runs in the foreground.
TEST(LinkOpener, AnOpenerThatNeverEndsIsGivenUpWithoutBlockingTheWindow) {
  FakeDesktop desktop;
  desktop.AddRecorder("xdg-open", "stall");
  OnFakeDesktop environment(desktop);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(50);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(OpenAndWait("https://www.example.org/quorvane/", 15s), LinkOpener::Result::Opened);
  const qint64 waited = clock.elapsed();
  EXPECT_GE(waited, LinkOpener::kOpenerTimeoutMs * 9 / 10) << "a coarse timer may fire a little early";
  EXPECT_LT(waited, LinkOpener::kOpenerTimeoutMs + 2000);
  EXPECT_GT(ticks, waited / 50 / 2) << "the event loop kept running while it was asked";
}

// A chosen handler whose desktop entry is a FIFO holds GIO for ever, reading it. The link is
// given up after the bound, as a handler that could not be started.
TEST(LinkOpener, ADesktopEntryGioCannotReadIsGivenUpAfterTheBound) {
  FakeDesktop desktop;
  desktop.AddRecorder("xdg-open");
  ASSERT_EQ(mkfifo((desktop.Applications() + "/stuck.desktop").c_str(), 0600), 0);
  desktop.SetDefault("x-scheme-handler/https", "stuck.desktop");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(OpenOnDesktop(desktop, "https://www.example.org/quorvane/"), "HandlerNotStarted");
  EXPECT_GE(clock.elapsed(), LinkOpener::kGioTimeoutMs * 9 / 10);
  EXPECT_LT(clock.elapsed(), LinkOpener::kGioTimeoutMs + 3000);
  EXPECT_TRUE(desktop.Calls().empty()) << RecordedCallsText(desktop);
}
