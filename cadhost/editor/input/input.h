// The next answer at a prompt: from the values a running acedCommand gave, else from the console.
// Prompts go through here, so that a nested command's prompts follow CMDECHO and a transparent
// command ('name) can be typed at any prompt.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cadhost/editor/input/input_parser.h"
#include "cadhost/io/outside_answers.h"
#include "cadhost/editor/selection_sets.h"

namespace cadhost {

struct InputItem {
  enum class Kind {
    text,         // a typed line, or an RTSTR value ("" is Enter)
    point,        // an RTPOINT / RT3DPOINT value
    selectionSet, // an RTPICKS value: name of a set
    entity,       // an RTENAME value
    cancelled,    // ^C, or a queued command whose values ran out
    endOfInput,
  } kind = Kind::endOfInput;
  std::string text;
  Point3 point;
  NameWords name{};
};

// Values for the command that acedCommand runs, in order. While one lives, prompts take their
// answers from it; a frame that runs out answers with cancelled, so a command given too few
// values ends instead of waiting for the user.
class QueuedInput {
public:
  explicit QueuedInput(std::vector<InputItem> items);
  ~QueuedInput();
  QueuedInput(const QueuedInput&) = delete;
  QueuedInput& operator=(const QueuedInput&) = delete;

  // The next value between commands (a command name), or nothing when all are used.
  std::optional<InputItem> take();
  // True once a prompt asked for more values than were given.
  bool ranOut() const;

private:
  std::size_t frame_;
};

// How many QueuedInput frames are alive, and dropping those above an earlier count: a caught
// fault skips their destructors.
std::size_t queuedInputDepth();
void unwindQueuedInput(std::size_t depth);

// Prints the prompt (UTF-8) and gives the next answer. Typed lines starting with an apostrophe
// run that command transparently and ask again. What the prompt takes says which answers the
// view may give it.
InputItem nextInput(std::string_view prompt, Wanted wanted = Wanted::text);

// Prints command output of a built-in command: suppressed while it runs from acedCommand with
// CMDECHO 0.
void commandEcho(std::string_view utf8);
// True while prompts and echoes are shown.
bool echoOn();

// Ends a cancelled prompt the way the host shows it.
void printCancel();

} // namespace cadhost
