#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <optional>
#include <vector>

class CMainDialog;
class InstanceChannel;

// The channel's hand-offs, taken from the moment the channel is served. A start may show a
// box before its window exists (a missing language file): a second start made meanwhile is
// answered at once, so it neither waits on the box nor opens a window of its own, and what it
// handed over is kept for the window.
class WindowHandOffs : public QObject {
  Q_OBJECT
 public:
  // A flood of starts while the box waits keeps only the newest: each one would replace the
  // address of the one before it anyway.
  static constexpr std::size_t kMaxKept = 64;

  explicit WindowHandOffs(InstanceChannel& channel);

  // The window takes the kept hand-offs, in the order they came, once it runs (after its
  // start address), and every later one as it comes. A copy started while the window closes
  // must not hand its address to a window that is going: from the moment it closes, the
  // channel is closed, free for that copy to open its own.
  void ServeUntilClosed(CMainDialog& dialog);

 private:
  void Take(const std::optional<QByteArray>& message);
  void PassKeptToWindow();

  InstanceChannel& m_channel;
  QPointer<CMainDialog> m_dialog;  // gone with the window, whichever of the two ends first
  bool m_windowRuns = false;
  std::vector<std::optional<QByteArray>> m_kept;
};
