// Probes for the start-up and clipboard benchmarks, loaded into the program measured (and into
// its reference) with LD_PRELOAD, so the shipped program carries none of them. Qt runs the
// startup function below when the application object is made.
//
//   QUORVANE_FIRST_PAINT_FD=N      one byte to descriptor N once the first window has been
//                                  painted and flushed; N is closed then.
//   QUORVANE_CLIPBOARD_STALL_FD=N  one line to descriptor N for each clipboard change: the
//                                  microseconds from the change signal's delivery until the
//                                  event loop is next about to wait.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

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

// Connected as the application is made, before the program connects its own handler, so
// the program's handling of a change runs inside the time.
class ClipboardStallProbe : public QObject {
 public:
  explicit ClipboardStallProbe(int fd) : QObject(qApp), m_fd(fd) {
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
      const auto changed = Clock::now();
      connect(
          QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this, changed] { Write(Clock::now() - changed); }, Qt::SingleShotConnection);
    });
  }

 private:
  void Write(Clock::duration took) const {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    const std::string line = std::to_string(micros) + "\n";
    [[maybe_unused]] const auto written = write(m_fd, line.data(), line.size());
  }

  int m_fd;
};

void InstallProbes() {
  if (const int fd = DescriptorFrom("QUORVANE_FIRST_PAINT_FD"); fd >= 0) new FirstPaintProbe(fd);
  if (const int fd = DescriptorFrom("QUORVANE_CLIPBOARD_STALL_FD"); fd >= 0) new ClipboardStallProbe(fd);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbes)
