#pragma once

#include <functional>
#include <thread>

// Tells when the reader of standard output goes away while nothing is being written: a
// folder's walk writes its one line at the end, and a reader that left long before
// (`| head -c1`) would otherwise be noticed only then. Watches a pipe or a socket; any
// other output (a file, a terminal) has no reader that could leave, and is not watched.
class OutputWatch {
 public:
  // `onReaderGone` runs once, on the watch's own thread, when the reader has gone.
  explicit OutputWatch(std::function<void()> onReaderGone);
  ~OutputWatch();
  OutputWatch(const OutputWatch&) = delete;
  OutputWatch& operator=(const OutputWatch&) = delete;

 private:
  void Watch();

  std::function<void()> m_onReaderGone;
  int m_stop[2] = {-1, -1};  // a pipe whose writing end, closed, ends the watch
  std::thread m_thread;
};
