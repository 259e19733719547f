#pragma once

#include <curl/curl.h>

#include <map>
#include <mutex>

// The sockets curl opens for the transfers it is given, each with a duplicate of our own,
// so that any thread can end them at once and nothing inside curl keeps waiting on one.
//
// libcurl 7.88 closes a socket it never connected (a failed or abandoned attempt) with
// close() rather than through the close callback, so its number may be gone or reused at
// any moment; the duplicate is closed only here, so ending a socket never touches a number
// curl may have let go.
class SocketLedger {
 public:
  SocketLedger() = default;
  ~SocketLedger() { CloseAll(); }
  SocketLedger(const SocketLedger&) = delete;
  SocketLedger& operator=(const SocketLedger&) = delete;

  // Makes curl open and close its sockets through this ledger.
  void Serve(CURL* curl);
  // Shuts every socket down: whatever curl waits on there ends at once.
  void ShutDownAll();
  // Closes the duplicates, once curl is done with every socket.
  void CloseAll();
  // Our duplicate of curl's `socket`, or -1 when curl has none by that number.
  int DuplicateOf(curl_socket_t socket);

 private:
  static curl_socket_t Open(void* ledger, curlsocktype purpose, curl_sockaddr* address);
  static int Close(void* ledger, curl_socket_t socket);
  // Closes the duplicate of a socket curl has given up; called with m_lock held.
  void Forget(int socket);

  std::mutex m_lock;
  std::map<int, int> m_sockets;  // curl's number -> our duplicate
};
