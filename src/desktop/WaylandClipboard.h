#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <memory>

class QMimeData;

// The clipboard where the window runs natively on Wayland: a compositor tells a window of a
// copy only while it has the focus, so wl-clipboard's `wl-paste --watch` (the compositor's
// data-control protocol, as clipboard managers use it) says each change, and `wl-paste`
// reads the text then. Every program runs beside the UI thread and is heard through its
// output's events; what it prints is bounded, and one that does not finish in time is ended.
// Where there is no wl-paste, or the compositor has no data-control (GNOME), that is said
// once in the log and nothing is watched.
class WaylandClipboard : public QObject {
  Q_OBJECT
 public:
  // The most of a copy that is read: as much as the links of a copy are looked for in.
  static constexpr qint64 kMostBytes = 8 * 1024 * 1024;
  static constexpr int kLongestReadMs = 3000;

  // Whether the window runs on Wayland itself (not through XWayland).
  static bool Applies();

  explicit WaylandClipboard(QObject* parent = nullptr);
  ~WaylandClipboard() override;

  // Starts watching; a change is said by Changed().
  void Start();
  // Reads what the clipboard offers now: its types, then its text and its HTML; Read() is
  // emitted with them (nothing when it holds neither, or is the links window's own copy).
  void ReadNow();

 signals:
  void Changed();
  void Read(std::shared_ptr<QMimeData> data);

 private:
  void OnWatchOutput();
  void OnWatchEnded();
  void OnTypesRead();
  void OnContentRead();
  void StartReading(const QStringList& arguments);
  void ReadNextType();
  // Reads what the reading program printed, at most kMostBytes; false when it failed.
  bool TakeOutput(QByteArray& output);

  QProcess m_watch;
  QProcess m_reader;
  QTimer m_readerDeadline;
  QByteArray m_readerOutput;
  bool m_readingTypes = false;
  QStringList m_typesToRead;  // the rest of this read's types, the one being read first
  std::shared_ptr<QMimeData> m_read;
  bool m_readAgain = false;  // a change came while a read ran
};
