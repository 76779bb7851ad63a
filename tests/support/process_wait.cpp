/*
 * Sleeps in a single poll on both the child's end and its terminal's output, so a child that fills
 * the terminal's buffer is drained and can go on to exit.
 */
#include "tests/support/process_wait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int waitForChild(pid_t child, int terminal, std::string& output, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + limit;
  const int ended = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  if (ended < 0) return -1;
  int status = -1;
  for (;;) {
    // Tried before the deadline check, so a child that has already ended is reaped even with a
    // limit of 0. After a timeout the child is still unreaped.
    if (waitpid(child, &status, WNOHANG) == child) break;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
      status = -1;
      break;
    }
    pollfd fds[2] = {{ended, POLLIN, 0}, {terminal, POLLIN, 0}};
    // A terminal that has closed is not watched again: it would wake the wait at once.
    const nfds_t count = terminal >= 0 ? 2 : 1;
    // Timeouts and interrupting signals both go round again, where the time left is worked out
    // afresh.
    if (poll(fds, count, static_cast<int>(left.count())) <= 0) continue;
    if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[4096];
      const ssize_t n = read(terminal, buffer, sizeof buffer);
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
      else terminal = -1;
    }
  }
  close(ended);
  return status;
}

} // namespace testsupport
