#pragma once

#include <functional>

// Ctrl+C (SIGINT) and SIGTERM end a run at once, however busy its threads are and
// whenever they come, start-up and the process's own end included: the signals are
// blocked everywhere and taken by a thread of their own. While a Handling is in place
// the signal goes to its handler, which ends the process and never returns; otherwise
// the process ends at once with 128 + the signal's number, as a shell reports it.
class StopSignals {
 public:
  using Handler = std::function<void(int signal)>;

  // The handler for as long as this lives. What it works on must outlive it; its end
  // waits for a handler that has begun, so the handler never sees its objects go.
  class Handling {
   public:
    explicit Handling(Handler handler);
    ~Handling();
    Handling(const Handling&) = delete;
    Handling& operator=(const Handling&) = delete;
  };

  // Blocks both signals in the calling thread and so in every thread it starts later;
  // call it first, before any thread is started.
  static void Block();
  // Starts the thread that takes either signal; once, right after Block.
  static void Listen();
};
