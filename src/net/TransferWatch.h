#pragma once

#include <curl/curl.h>

#include <chrono>
#include <optional>

// What the loop that runs a transfer asks its owner between curl's steps.
class TransferWatch {
 public:
  // Why the transfer must end now, if it must: a cancel, the query's deadline, or the
  // server's close of an FTP control connection that curl does not read meanwhile.
  // `alsoWaitOn` gets a descriptor whose input should wake the wait too, or stays -1.
  virtual std::optional<CURLcode> ReasonToEnd(int& alsoWaitOn) = 0;
  virtual std::chrono::steady_clock::time_point Deadline() const = 0;

 protected:
  ~TransferWatch() = default;
};
