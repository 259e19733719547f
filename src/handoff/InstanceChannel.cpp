#include "handoff/InstanceChannel.h"

#include <QFile>
#include <QLocalSocket>

#include <unistd.h>

#include "handoff/HandOffLog.h"
#include "handoff/HandOffWire.h"
#include "handoff/InstanceConnection.h"

InstanceChannel::InstanceChannel(QObject* parent) : QObject(parent) {}

InstanceChannel::~InstanceChannel() { Close(); }

bool InstanceChannel::Serve(ChannelClaim claim) {
  if (m_server) return false;
  auto* server = new QLocalServer(this);
  // Beyond what is served, Qt stops accepting and senders wait in the listen queue.
  server->setMaxPendingConnections(kMaxConnections);
  const int listener = claim.TakeListener();
  if (!server->listen(listener)) {
    qCInfo(lcHandOff) << "cannot serve" << claim.Path() << ":" << server->errorString();
    ::close(listener);
    delete server;
    return false;  // the claim, going, gives the channel up
  }
  connect(server, &QLocalServer::newConnection, this, &InstanceChannel::OnNewConnection);
  m_path = claim.Path();
  m_lock = claim.TakeLock();
  m_server = server;
  return true;
}

void InstanceChannel::Close() {
  if (!m_server) return;
  m_server->close();
  delete m_server;
  m_server = nullptr;
  QFile::remove(m_path);  // nobody new can connect
  for (InstanceConnection* connection : findChildren<InstanceConnection*>(Qt::FindDirectChildrenOnly))
    connection->Refuse();
  m_lock.reset();  // unlocks: the next copy to start takes the channel
}

void InstanceChannel::OnNewConnection() {
  while (m_server && m_connections < kMaxConnections && m_server->hasPendingConnections()) {
    QLocalSocket* socket = m_server->nextPendingConnection();
    ++m_connections;
    auto* connection = new InstanceConnection(socket, kClientTimeoutMs, this);
    connect(connection, &InstanceConnection::Notified, this, &InstanceChannel::Notified);
    connect(connection, &QObject::destroyed, this, [this] {
      --m_connections;
      OnNewConnection();
    });
  }
}
