// Work split in parts that run side by side on helper threads.
#pragma once

#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace cadhost {

// Helper threads made while this lives take no signals: those go to the thread that handles them.
class SignalsBlocked {
public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
  sigset_t before_;
};

// Runs part(k) for every k below parts: part 0 on this thread, the others on helper threads;
// where no more threads can be made, this one runs the parts left. Returns when all are done.
template <typename Part>
void runSideBySide(std::size_t parts, const Part& part) {
  std::vector<std::jthread> helpers;
  std::size_t k = 1;
  {
    const SignalsBlocked blocked;
    try {
      for (; k < parts; ++k) helpers.emplace_back([&part, k] { part(k); });
    } catch (const std::system_error&) {
      // No more threads: this one runs the parts left.
    }
  }
  if (parts > 0) part(0);
  for (std::size_t rest = k; rest < parts; ++rest) part(rest);
}

} // namespace cadhost
