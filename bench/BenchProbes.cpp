// Probes for the start-up and clipboard benchmarks, loaded into the program measured (and into
// its reference) with LD_PRELOAD, so the shipped program carries none of them. Qt runs the
// startup function below when the application object is made.
//
//   QUORVANE_FIRST_PAINT_FD=N      one byte to descriptor N once the first window has been
//                                  painted and flushed; N is closed then.
//   QUORVANE_CLIPBOARD_STALL_FD=N  one line to descriptor N for each clipboard change: the
//                                  longest stall of the UI thread, in microseconds, within
//                                  250 ms of the change.
//   QUORVANE_UI_STALL_FD=N         one line to descriptor N every tenth of a second: the
//                                  longest stall of the UI thread within it, in microseconds.
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

int DescriptorFrom(const char* variable) {
  bool ok = false;
  const int fd = qEnvironmentVariableIntValue(variable, &ok);
  return ok ? fd : -1;
}

// A window's first paint runs inside the handling of its first expose, flush included; the
// zero timer fires when that handling has returned to the event loop.
class FirstPaintProbe : public QObject {
 public:
  explicit FirstPaintProbe(int fd) : QObject(qApp), m_fd(fd) { qApp->installEventFilter(this); }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Paint && target->isWidgetType() && static_cast<QWidget*>(target)->isWindow()) {
      qApp->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        const char painted = 'P';
        [[maybe_unused]] const auto written = write(m_fd, &painted, 1);
        close(m_fd);
        deleteLater();
      });
    }
    return false;
  }

 private:
  int m_fd;
};

// For each clipboard change, the longest the UI thread was kept from its events within the
// next 250 ms: a timer that asks to run every 2 ms, and the widest gap between its runs less
// those 2 ms. The program may handle a change at once or a little later (once the clipboard
// has settled); either way its handling falls inside the window. Connected as the
// application is made.
class ClipboardStallProbe : public QObject {
 public:
  explicit ClipboardStallProbe(int fd) : QObject(qApp), m_fd(fd) {
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    m_heartbeat.setInterval(kBeat);
    connect(&m_heartbeat, &QTimer::timeout, this, &ClipboardStallProbe::Beat);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
      if (m_heartbeat.isActive()) return;  // a change inside a window is measured with it
      m_last = Clock::now();
      m_end = m_last + kWindow;
      m_widest = {};
      m_heartbeat.start();
    });
  }

 private:
  static constexpr std::chrono::milliseconds kBeat{2};
  static constexpr std::chrono::milliseconds kWindow{250};

  void Beat() {
    const auto now = Clock::now();
    m_widest = std::max(m_widest, now - m_last - Clock::duration(kBeat));
    m_last = now;
    if (now < m_end) return;
    m_heartbeat.stop();
    Write(std::max(m_widest, Clock::duration{}));
  }
  void Write(Clock::duration took) const {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    const std::string line = std::to_string(micros) + "\n";
    [[maybe_unused]] const auto written = write(m_fd, line.data(), line.size());
  }

  int m_fd;
  QTimer m_heartbeat;
  Clock::time_point m_last, m_end;
  Clock::duration m_widest{};
};

// The UI thread's longest stall in each tenth of a second, from the start to the end: a
// timer that asks to run every 2 ms, and the widest gap between its runs less those 2 ms,
// one line a tenth, in microseconds. For a stretch of work that a benchmark times from
// outside (a list being sized), the widest of its lines is the longest the window froze.
class UiStallProbe : public QObject {
 public:
  explicit UiStallProbe(int fd) : QObject(qApp), m_fd(fd) {
    m_heartbeat.setTimerType(Qt::PreciseTimer);
    m_heartbeat.setInterval(kBeat);
    connect(&m_heartbeat, &QTimer::timeout, this, &UiStallProbe::Beat);
    m_last = m_tenthStart = Clock::now();
    m_heartbeat.start();
  }

 private:
  static constexpr std::chrono::milliseconds kBeat{2};
  static constexpr std::chrono::milliseconds kTenth{100};

  void Beat() {
    const auto now = Clock::now();
    m_widest = std::max(m_widest, now - m_last - Clock::duration(kBeat));
    m_last = now;
    if (now - m_tenthStart < kTenth) return;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(m_widest).count();
    const std::string line = std::to_string(std::max<long long>(micros, 0)) + "\n";
    [[maybe_unused]] const auto written = write(m_fd, line.data(), line.size());
    m_widest = {};
    m_tenthStart = now;
  }

  int m_fd;
  QTimer m_heartbeat;
  Clock::time_point m_last, m_tenthStart;
  Clock::duration m_widest{};
};

void InstallProbes() {
  if (const int fd = DescriptorFrom("QUORVANE_UI_STALL_FD"); fd >= 0) new UiStallProbe(fd);
  if (const int fd = DescriptorFrom("QUORVANE_FIRST_PAINT_FD"); fd >= 0) new FirstPaintProbe(fd);
  if (const int fd = DescriptorFrom("QUORVANE_CLIPBOARD_STALL_FD"); fd >= 0) new ClipboardStallProbe(fd);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbes)
