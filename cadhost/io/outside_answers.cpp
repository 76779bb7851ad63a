/*
 * Passes answers and work from other threads to the main thread through one locked state and two
 * pipes. A WaitingFor mark gives the prompt a serial; offerAnswer checks an answer against it,
 * stores it and writes a byte that makes the descriptor readable, and takeOutsideAnswer turns it
 * into typed text. Posted work has a queue of its own, which is run before the answer is looked
 * at. Listeners are copied out under the lock and called after its release, so that they may call
 * back into these functions.
 */
#include "cadhost/io/outside_answers.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <deque>
#include <mutex>

namespace cadhost {
namespace {

struct Pending {
  OutsideAnswer answer;
  bool waiting = false;
};

struct OutsideState {
  std::mutex lock;
  PromptState prompt;
  // Starts above the default prompt's serial 0, so no mark ever shares the serial of the state
  // before the first prompt.
  std::uint64_t nextSerial = 1;
  Pending pending;
  int readEnd = -1, writeEnd = -1;         // an answer waits
  int workReadEnd = -1, workWriteEnd = -1; // work waits: also while a key is read, not only a line
  std::function<void()> onWait, onPrompt, idleBegins, idleEnds;
  std::deque<std::function<void()>> work; // posted for the main thread

  OutsideState() {
    int ends[2];
    // Non-blocking ends let the draining loops stop at an empty pipe instead of hanging the thread
    // that holds the lock.
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
      readEnd = ends[0];
      writeEnd = ends[1];
    }
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
      workReadEnd = ends[0];
      workWriteEnd = ends[1];
    }
  }
  // Under the lock: forgets an answer that no read took.
  void drop() {
    pending.waiting = false;
    char bytes[16];
    if (readEnd >= 0)
      while (::read(readEnd, bytes, sizeof bytes) > 0) {
      }
  }
  // A failed write is ignored: when the pipe is full it is readable already, and the wait ends all
  // the same.
  void wakeForWork() const {
    const char byte = 1;
    if (workWriteEnd >= 0) (void)!::write(workWriteEnd, &byte, 1);
  }
};

OutsideState& state() {
  static OutsideState s;
  return s;
}

// Shortest text that reads back exactly; to_chars ignores the locale.
std::string coordinate(double value) {
  // The shortest form of a finite double needs at most 24 characters, so 32 are enough.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc{} ? std::string(buffer, end) : "0";
}

bool takes(Wanted wanted, OutsideAnswer::Kind kind) {
  switch (kind) {
  case OutsideAnswer::Kind::cancel: return wanted != Wanted::text;
  case OutsideAnswer::Kind::point: return wanted != Wanted::text;
  case OutsideAnswer::Kind::window:
  case OutsideAnswer::Kind::crossing: return wanted == Wanted::objects;
  }
  return false;
}

void promptChanged() {
  std::function<void()> listener;
  {
    std::lock_guard guard(state().lock);
    listener = state().onPrompt;
  }
  if (listener) listener();
}

} // namespace

WaitingFor::WaitingFor(Wanted wanted) {
  auto& s = state();
  {
    std::lock_guard guard(s.lock);
    before_ = s.prompt.wanted;
    beforeSerial_ = s.prompt.serial;
    // The old answer goes under the same lock that sets the new serial, so no offer can slip in
    // between the two.
    s.drop();
    s.prompt = {s.nextSerial++, wanted, false};
  }
  promptChanged();
}

WaitingFor::~WaitingFor() {
  auto& s = state();
  {
    std::lock_guard guard(s.lock);
    s.drop();
    // The prompt it interrupted (a transparent command's) waits again under a new serial.
    s.prompt = {before_ == Wanted::text ? beforeSerial_ : s.nextSerial++, before_, false};
  }
  promptChanged();
}

PromptState waitingPrompt() {
  std::lock_guard guard(state().lock);
  return state().prompt;
}

bool offerAnswer(const OutsideAnswer& answer) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  if (answer.serial != s.prompt.serial || s.prompt.answered || !takes(s.prompt.wanted, answer.kind)) return false;
  if (s.writeEnd < 0) return false;
  const char byte = 1;
  // The byte is written before anything is marked: if the write fails, the prompt stays open for
  // another offer.
  if (::write(s.writeEnd, &byte, 1) != 1) return false;
  s.prompt.answered = true;
  s.pending = {answer, true};
  return true;
}

int outsideAnswerDescriptor() { return state().readEnd; }

void postMainThreadWork(std::function<void()> work) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.work.push_back(std::move(work));
  s.wakeForWork();
}

int postedWorkDescriptor() { return state().workReadEnd; }

void runMainThreadWork() {
  auto& s = state();
  {
    // The bytes go first: work posted while this runs wakes the next wait again.
    std::lock_guard guard(s.lock);
    char bytes[64];
    if (s.workReadEnd >= 0)
      while (::read(s.workReadEnd, bytes, sizeof bytes) > 0) {
      }
  }
  for (;;) {
    std::function<void()> next;
    {
      std::lock_guard guard(s.lock);
      if (s.work.empty()) return;
      next = std::move(s.work.front());
      s.work.pop_front();
    }
    // Called without the lock, so the work may itself post more; the loop runs that too before it
    // returns.
    next();
  }
}

bool inputWaits() {
  pollfd fd{0, POLLIN, 0};
  // A hang-up counts as input, since a read would then return at once with the end of the input.
  return ::poll(&fd, 1, 0) == 1 && (fd.revents & (POLLIN | POLLHUP)) != 0;
}

std::optional<OutsideLine> takeOutsideAnswer() {
  runMainThreadWork();
  auto& s = state();
  std::lock_guard guard(s.lock);
  if (!s.pending.waiting) {
    // Nothing is stored, so bytes left in the pipe are drained, or the descriptor would stay
    // readable and wake the wait again and again.
    s.drop();
    return std::nullopt;
  }
  const OutsideAnswer a = s.pending.answer;
  s.drop();
  OutsideLine line;
  const auto point = [](double x, double y) { return coordinate(x) + "," + coordinate(y); };
  switch (a.kind) {
  case OutsideAnswer::Kind::cancel: line.cancelled = true; break;
  case OutsideAnswer::Kind::point: line.text = point(a.x1, a.y1); break;
  // Corners (0, 0) and (10, 5.5) give "W 0,0 10,5.5".
  case OutsideAnswer::Kind::window: line.text = "W " + point(a.x1, a.y1) + " " + point(a.x2, a.y2); break;
  case OutsideAnswer::Kind::crossing: line.text = "C " + point(a.x1, a.y1) + " " + point(a.x2, a.y2); break;
  }
  return line;
}

void setWaitListener(std::function<void()> listener) {
  std::lock_guard guard(state().lock);
  state().onWait = std::move(listener);
}

void runWaitListener() {
  std::function<void()> listener;
  {
    std::lock_guard guard(state().lock);
    listener = state().onWait;
  }
  if (listener) listener();
}

void setIdleListeners(std::function<void()> begins, std::function<void()> ends) {
  std::lock_guard guard(state().lock);
  state().idleBegins = std::move(begins);
  state().idleEnds = std::move(ends);
}

WaitingIdle::WaitingIdle() {
  std::function<void()> begins;
  {
    std::lock_guard guard(state().lock);
    begins = state().idleBegins;
  }
  if (begins) begins();
}

WaitingIdle::~WaitingIdle() {
  std::function<void()> ends;
  {
    std::lock_guard guard(state().lock);
    ends = state().idleEnds;
  }
  if (ends) ends();
}

void setPromptListener(std::function<void()> listener) {
  std::lock_guard guard(state().lock);
  state().onPrompt = std::move(listener);
}

} // namespace cadhost
