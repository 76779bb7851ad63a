// Waiting for a child program to end while its terminal is kept drained: woken by the child's
// end itself (a process descriptor) or by its output, not by a clock.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace testsupport {

// The child's wait status once it has ended (reaped), or nothing (-1) when limit passed first.
// While waiting, what the child writes on terminal (a pseudo-terminal's master, or -1) is
// appended to output.
int waitForChild(pid_t child, int terminal, std::string& output, std::chrono::milliseconds limit);

} // namespace testsupport
