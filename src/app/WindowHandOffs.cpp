#include "app/WindowHandOffs.h"

#include "handoff/InstanceChannel.h"
#include "mainwindow/CMainDialog.h"

void ServeHandOffsUntilClosed(InstanceChannel& channel, CMainDialog& dialog) {
  QObject::connect(&channel, &InstanceChannel::Notified, &dialog,
                   [&dialog](const std::optional<QByteArray>& message) { dialog.OnExchangeNotify(message); });
  QObject::connect(&dialog, &QDialog::finished, &channel, &InstanceChannel::Close);
}
