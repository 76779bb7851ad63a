// The progress line of long loads and saves: on a terminal only, after the quiet time, wiped at
// the end; never in a transcript that goes to a pipe or a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "cadhost/io/progress_line.h"

namespace {

using namespace std::chrono_literals;

// Whatever is waiting on fd, without blocking.
std::string pending(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  std::string out;
  char buffer[512];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

TEST(ProgressLine, OnATerminalOneLineUpdatedAndWiped) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    cadhost::ProgressLine progress("Loading pl\x1b]an.dxf", 200, slave, 0ms);
    progress.update(100);
    progress.update(101); // the same percentage: nothing new
    progress.update(200);
    EXPECT_EQ(pending(master), "\rLoading pl\\x1B]an.dxf: 50 %\x1b[K\rLoading pl\\x1B]an.dxf: 100 %\x1b[K");
  }
  EXPECT_EQ(pending(master), "\r\x1b[K");
  {
    cadhost::ProgressLine quick("Loading plan.dxf", 200, slave, 1h); // done before it would show
    quick.update(150);
  }
  EXPECT_EQ(pending(master), "");
  ::close(master);
  ::close(slave);
}

TEST(ProgressLine, NothingIntoAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    cadhost::ProgressLine progress("Saving plan.dxf", 10, ends[1], 0ms);
    progress.update(5);
  }
  ::close(ends[1]);
  EXPECT_EQ(pending(ends[0]), "");
  ::close(ends[0]);
}

} // namespace
