#include "cli/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace {

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Never destroyed: a signal during the process's end must still find them whole, after
// the destructors of everything static have run.
struct CurrentHandler {
  std::mutex lock;
  StopSignals::Handler handler;
};

CurrentHandler& Current() {
  static auto* current = new CurrentHandler;
  return *current;
}

// Runs on the signals' thread; the handler is held under the lock until the process ends.
[[noreturn]] void Stop(int signal) {
  CurrentHandler& current = Current();
  std::lock_guard lock(current.lock);
  if (current.handler) current.handler(signal);
  _exit(128 + signal);
}

}  // namespace

StopSignals::Handling::Handling(Handler handler) {
  CurrentHandler& current = Current();
  std::lock_guard lock(current.lock);
  current.handler = std::move(handler);
}

StopSignals::Handling::~Handling() {
  CurrentHandler& current = Current();
  std::lock_guard lock(current.lock);
  current.handler = nullptr;
}

void StopSignals::Block() {
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StopSignals::Listen() {
  Current();  // made here, before any signal can need it
  std::thread([] {
    const sigset_t set = StopSet();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    Stop(signal);
  }).detach();
}
