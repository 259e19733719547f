/*
 * Keeps a private duplicate of each socket curl opens, keyed by curl's descriptor number.
 * ShutDownAll can then end every connection from any thread, and CloseAll can release them without
 * touching numbers curl may have reused. Serve installs Open and Close as curl's callbacks. Both
 * take m_lock, which also guards the map for the public methods.
 */
#include "net/SocketLedger.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

void SocketLedger::Serve(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, &SocketLedger::Open);
  curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &SocketLedger::Close);
  curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, this);
}

void SocketLedger::ShutDownAll() {
  std::lock_guard lock(m_lock);
  // A shutdown acts on the socket, so the duplicate ends curl's descriptor as well.
  for (const auto& [socket, duplicate] : m_sockets) shutdown(duplicate, SHUT_RDWR);
}

void SocketLedger::CloseAll() {
  std::lock_guard lock(m_lock);
  for (const auto& [socket, duplicate] : m_sockets) close(duplicate);
  m_sockets.clear();
}

int SocketLedger::DuplicateOf(curl_socket_t socket) {
  std::lock_guard lock(m_lock);
  const auto known = m_sockets.find(socket);
  return known == m_sockets.end() ? -1 : known->second;
}

void SocketLedger::Forget(int socket) {
  const auto known = m_sockets.find(socket);
  if (known == m_sockets.end()) return;
  close(known->second);
  m_sockets.erase(known);
}

curl_socket_t SocketLedger::Open(void* ledger, curlsocktype, curl_sockaddr* address) {
  auto* self = static_cast<SocketLedger*>(ledger);
  const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket < 0) return CURL_SOCKET_BAD;
  const int duplicate = fcntl(socket, F_DUPFD_CLOEXEC, 0);
  // If duplication fails, the socket is closed and curl gets CURL_SOCKET_BAD, so every socket curl
  // receives has a recorded duplicate.
  if (duplicate < 0) {
    close(socket);
    return CURL_SOCKET_BAD;
  }
  std::lock_guard lock(self->m_lock);
  // The same number again: curl closed the earlier socket without telling us.
  self->Forget(socket);
  self->m_sockets[socket] = duplicate;
  return socket;
}

int SocketLedger::Close(void* ledger, curl_socket_t socket) {
  auto* self = static_cast<SocketLedger*>(ledger);
  std::lock_guard lock(self->m_lock);
  self->Forget(socket);
  // Curl's own descriptor is closed after its duplicate is dropped, and curl receives close's
  // result.
  return close(socket);
}
