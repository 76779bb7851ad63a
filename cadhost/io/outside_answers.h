// Answers that come from outside the terminal (the view's page) while a prompt waits: a point,
// a window or Escape, never a command. The main thread marks what the prompt it reads takes;
// another thread offers an answer for that prompt, and the main thread's read takes it as if it
// had been typed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace cadhost {

enum class Wanted {
  text,    // a command, a keyword, a name: nothing from outside
  point,   // a point
  object,  // one object, picked by a point
  objects, // objects: points, windows and crossings
};

// What the prompt being read takes, for the lifetime of the mark (main thread). Each mark is a
// prompt of its own, with a new serial; an answer offered to an earlier one is dropped.
class WaitingFor {
public:
  explicit WaitingFor(Wanted wanted);
  ~WaitingFor();
  WaitingFor(const WaitingFor&) = delete;
  WaitingFor& operator=(const WaitingFor&) = delete;

private:
  Wanted before_;
  std::uint64_t beforeSerial_;
};

struct PromptState {
  std::uint64_t serial = 0;
  Wanted wanted = Wanted::text;
  bool answered = false; // an answer was taken for it and is on its way
};
PromptState waitingPrompt(); // any thread

struct OutsideAnswer {
  enum class Kind { point, window, crossing, cancel } kind = Kind::cancel;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint64_t serial = 0; // the prompt it answers
};
// Any thread. Taken only for the prompt with that serial while it waits, once, and only an
// answer of a kind that prompt takes; false otherwise.
bool offerAnswer(const OutsideAnswer& answer);

// Readable while an answer waits for the main thread; -1 if the pipe could not be made.
int outsideAnswerDescriptor();
// Main thread: the waiting answer as the line a user would type ("x,y", "W x,y x,y"; cancelled
// for Escape), or nothing. Work posted for the main thread runs first.
struct OutsideLine {
  bool cancelled = false;
  std::string text;
};
std::optional<OutsideLine> takeOutsideAnswer();

// Work that reads the drawing for another thread (the view's queries): run on the main thread
// whenever it waits for a line or a key (a prompt, a dialog), and before the answer that may
// wait; any thread posts it. What waits for it bounds its own wait, since a running command
// holds the main thread for long.
void postMainThreadWork(std::function<void()> work);
// Readable while posted work waits for the main thread; -1 if the pipe could not be made.
int postedWorkDescriptor();
// Main thread: runs what was posted, in order.
void runMainThreadWork();
// True when standard input has something to read: posted work that takes long gives way to it.
bool inputWaits();

// Runs right before the program waits for a line or a key (main thread): the view shows the
// drawing as it is then. One listener; an empty function removes it.
void setWaitListener(std::function<void()> listener);
void runWaitListener();
// Lives on the main thread across a wait for a line or a key, which reads and changes nothing of
// the drawing but what posted work does: what may run on other threads only meanwhile (the
// spatial index's first reading) is told when the wait begins and when it ends. One pair.
class WaitingIdle {
public:
  WaitingIdle();
  ~WaitingIdle();
  WaitingIdle(const WaitingIdle&) = delete;
  WaitingIdle& operator=(const WaitingIdle&) = delete;
};
void setIdleListeners(std::function<void()> begins, std::function<void()> ends);

// Runs (on the main thread) whenever the waiting prompt changes; one listener.
void setPromptListener(std::function<void()> listener);

} // namespace cadhost
