/*
 * Channel messages go straight to the window once its event loop runs; before that they are kept,
 * in arrival order and bounded, and PassKeptToWindow hands them over on the loop's first turn.
 */
#include "app/WindowHandOffs.h"

#include <QTimer>

#include <utility>

#include "handoff/InstanceChannel.h"
#include "mainwindow/CMainDialog.h"

WindowHandOffs::WindowHandOffs(InstanceChannel& channel) : m_channel(channel) {
  connect(&channel, &InstanceChannel::Notified, this, &WindowHandOffs::Take);
}

void WindowHandOffs::ServeUntilClosed(CMainDialog& dialog) {
  m_dialog = &dialog;
  connect(&dialog, &QDialog::finished, &m_channel, &InstanceChannel::Close);
  // Runs in the window's own event loop, so its start address has been put in and asked.
  QTimer::singleShot(0, this, &WindowHandOffs::PassKeptToWindow);
}

void WindowHandOffs::Take(const std::optional<QByteArray>& message) {
  if (m_windowRuns) {
    if (m_dialog) m_dialog->OnExchangeNotify(message);
    return;
  }
  // With kMaxKept already kept, the oldest is dropped first, so the list never grows past 64.
  if (m_kept.size() == kMaxKept) m_kept.erase(m_kept.begin());
  m_kept.push_back(message);
}

void WindowHandOffs::PassKeptToWindow() {
  m_windowRuns = true;
  if (!m_dialog) return;
  for (const std::optional<QByteArray>& message : std::exchange(m_kept, {})) m_dialog->OnExchangeNotify(message);
}
