#include "desktop/WaylandClipboard.h"

#include <QGuiApplication>
#include <QMimeData>

#include "desktop/DesktopLog.h"

namespace {

const QString kProgram = QStringLiteral("wl-paste");

constexpr char kHtml[] = "text/html";

// The types of a copy to read, from `wl-paste --list-types`: its text, and its HTML where it
// has some (a browser's copy of a part of a page). None for the links window's own copy.
QStringList TypesToRead(const QByteArray& types) {
  const QList<QByteArray> offered = types.split('\n');
  QStringList toRead;
  if (offered.contains("application/x-quorvane-links")) return toRead;
  for (const char* text : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING", "TEXT"})
    if (offered.contains(text)) {
      toRead << QString::fromLatin1(text);
      break;
    }
  if (offered.contains(kHtml)) toRead << QString::fromLatin1(kHtml);
  return toRead;
}

}  // namespace

bool WaylandClipboard::Applies() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

WaylandClipboard::WaylandClipboard(QObject* parent) : QObject(parent) {
  m_watch.setStandardInputFile(QProcess::nullDevice());
  m_watch.setProcessChannelMode(QProcess::SeparateChannels);
  connect(&m_watch, &QProcess::readyReadStandardOutput, this, &WaylandClipboard::OnWatchOutput);
  connect(&m_watch, &QProcess::finished, this, &WaylandClipboard::OnWatchEnded);
  connect(&m_watch, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) OnWatchEnded();
  });
  m_reader.setStandardInputFile(QProcess::nullDevice());
  m_reader.setStandardErrorFile(QProcess::nullDevice());
  connect(&m_reader, &QProcess::readyReadStandardOutput, this, [this] {
    m_readerOutput += m_reader.read(kMostBytes + 1 - m_readerOutput.size());
    // Past the bound nothing more is wanted: the program is ended and the copy read in part.
    if (m_readerOutput.size() > kMostBytes) m_reader.kill();
  });
  connect(&m_reader, &QProcess::finished, this, [this] { m_readingTypes ? OnTypesRead() : OnContentRead(); });
  m_readerDeadline.setSingleShot(true);
  m_readerDeadline.setInterval(kLongestReadMs);
  connect(&m_readerDeadline, &QTimer::timeout, &m_reader, &QProcess::kill);
}

WaylandClipboard::~WaylandClipboard() {
  // The programs go with the window, at once.
  for (QProcess* program : {&m_watch, &m_reader}) {
    program->disconnect(this);
    if (program->state() != QProcess::NotRunning) {
      program->kill();
      program->waitForFinished(1000);
    }
  }
}

// Each change runs `echo`, which prints one line: all that is wanted is the moment.
void WaylandClipboard::Start() {
  m_watch.setStandardErrorFile(QProcess::nullDevice());
  m_watch.start(kProgram, {QStringLiteral("--watch"), QStringLiteral("echo")});
}

void WaylandClipboard::OnWatchOutput() {
  // Only that something changed counts; the lines themselves are dropped as they come.
  m_watch.readAllStandardOutput();
  emit Changed();
}

void WaylandClipboard::OnWatchEnded() {
  qCInfo(lcDesktop).noquote() << "Copies made in other programs are not seen:" << kProgram
                              << "--watch could not run (no wl-clipboard, or a compositor without the data-control protocol)";
}

void WaylandClipboard::ReadNow() {
  if (m_reader.state() != QProcess::NotRunning) {
    m_readAgain = true;
    return;
  }
  m_readingTypes = true;
  StartReading({QStringLiteral("--list-types")});
}

void WaylandClipboard::StartReading(const QStringList& arguments) {
  m_readerOutput.clear();
  m_reader.start(kProgram, arguments);
  m_readerDeadline.start();
}

bool WaylandClipboard::TakeOutput(QByteArray& output) {
  m_readerDeadline.stop();
  m_readerOutput += m_reader.read(kMostBytes + 1 - m_readerOutput.size());
  output = m_readerOutput.left(kMostBytes);
  m_readerOutput.clear();
  return m_reader.exitStatus() == QProcess::NormalExit && m_reader.exitCode() == 0;
}

void WaylandClipboard::OnTypesRead() {
  QByteArray types;
  m_typesToRead = TakeOutput(types) ? TypesToRead(types) : QStringList();
  m_readingTypes = false;
  m_read = std::make_shared<QMimeData>();
  ReadNextType();
}

void WaylandClipboard::ReadNextType() {
  if (std::exchange(m_readAgain, false)) {
    ReadNow();
    return;
  }
  if (m_typesToRead.isEmpty()) {
    if (m_read && (m_read->hasText() || m_read->hasHtml())) emit Read(std::move(m_read));
    m_read.reset();
    return;
  }
  StartReading({QStringLiteral("--no-newline"), QStringLiteral("--type"), m_typesToRead.front()});
}

void WaylandClipboard::OnContentRead() {
  QByteArray content;
  // A copy cut at the bound is read in part, as the links of a copy are looked for.
  const bool read = TakeOutput(content) || content.size() == kMostBytes;
  const QString type = m_typesToRead.takeFirst();
  if (read) {
    if (type == QLatin1String(kHtml))
      m_read->setHtml(QString::fromUtf8(content));
    else
      m_read->setText(QString::fromUtf8(content));
  }
  ReadNextType();
}
