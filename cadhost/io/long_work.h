// Long work inside a command: its progress line at a terminal and the looks for a cancel
// (Escape or Ctrl+C) that stop it. Looks are counted out between items, so that a loop over a
// million objects pays for a thousand looks, not a million.
//
// A cancel found by a look throws WorkCancelled at the item the loop is at, between two whole
// items; the command's step, gathered in the undo journal, puts back what it had done. A
// module's own loops cannot be stopped from here: its host calls are counted and shown, and
// once a cancel is found every entity call of the command fails without a change, so the module
// comes to its end at once and the step is given up with the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cadhost/io/progress_line.h"

namespace cadhost {

// Not a std::exception: a handler of other errors must not report it as one.
struct WorkCancelled {};

class LongWork {
public:
  // what names the work ("Copying"); total is what done counts up to.
  LongWork(std::string what, std::uint64_t total);
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // At each item, with how many are done before it: throws WorkCancelled at a look that finds
  // a cancel, while the work can still stop.
  void advance(std::uint64_t done) {
    if (--untilLook_ == 0) look(done);
  }
  // From here on the work is past the point where it could stop: it only shows how far it is.
  void stopCancels() { cancellable_ = false; }

private:
  void look(std::uint64_t done);

  ProgressLine line_;
  std::uint32_t every_;
  std::uint32_t untilLook_;
  bool cancellable_ = true;
};

// The host calls a module makes on entities, as they are counted for the progress line.
enum class ModuleCall { read, made, changed, erased };

// The cancel of the outermost command that runs (one per command that the user, a script or
// an expression started; those it runs share it). Made by the command's undo step. A command
// run transparently at another's prompt has a cancel of its own: it stops that command alone,
// and the one whose prompt it answered goes on.
class CommandWork {
public:
  explicit CommandWork(std::string_view commandName, bool transparent = false);
  ~CommandWork();
  CommandWork(const CommandWork&) = delete;
  CommandWork& operator=(const CommandWork&) = delete;

  // The outermost, which owns the cancel; the others only pass it on.
  bool owner() const { return owner_; }
  bool cancelled() const;

  struct Running;

private:
  bool owner_ = false;
  Running* outer_ = nullptr;          // a transparent command's: the work it interrupts
  std::unique_ptr<Running> running_; // the owner's: what the command's calls count and show
};

// Notes a cancel for the command that runs (nothing when none runs).
void markCommandCancelled();
bool commandCancelled();
// The command whose work runs now; what it returns puts that back (for a caught fault, which
// skips destructors).
std::function<void()> commandWorkSnapshot();
// A module's host call on an entity: counted, shown and, every so often, a look for a cancel.
// False once the command is cancelled: the call is then to fail without a change.
bool moduleCallGoesOn(ModuleCall kind);

} // namespace cadhost
