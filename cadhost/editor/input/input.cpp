#include "cadhost/editor/input/input.h"

#include <cstdio>

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/editor/system_variables.h"

namespace cadhost {
namespace {

struct Frame {
  std::vector<InputItem> items;
  std::size_t next = 0;
  bool ranOut = false;
};

std::vector<Frame>& frames() {
  static std::vector<Frame> stack;
  return stack;
}

Frame* activeFrame() {
  auto& stack = frames();
  if (stack.empty()) return nullptr;
  return &stack.back();
}

std::string formatNumber(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  std::string text = buffer;
  for (char& c : text)
    if (c == ',') c = '.'; // the C library may follow the user's decimal comma
  return text;
}

std::string describe(const InputItem& item) {
  switch (item.kind) {
  case InputItem::Kind::text: return item.text;
  case InputItem::Kind::point: return formatNumber(item.point.x) + "," + formatNumber(item.point.y);
  case InputItem::Kind::selectionSet: return "(selection set)";
  case InputItem::Kind::entity: return "(entity)";
  default: return "";
  }
}

} // namespace

QueuedInput::QueuedInput(std::vector<InputItem> items) : frame_(frames().size()) {
  frames().push_back(Frame{std::move(items), 0, false});
}

QueuedInput::~QueuedInput() { frames().pop_back(); }

std::optional<InputItem> QueuedInput::take() {
  Frame& frame = frames()[frame_];
  if (frame.next >= frame.items.size()) return std::nullopt;
  return frame.items[frame.next++];
}

bool QueuedInput::ranOut() const { return frames()[frame_].ranOut; }

std::size_t queuedInputDepth() { return frames().size(); }

void unwindQueuedInput(std::size_t depth) {
  if (frames().size() > depth) frames().resize(depth);
}

bool echoOn() { return activeFrame() == nullptr || systemVariables().cmdecho != 0; }

void commandEcho(std::string_view utf8) {
  if (echoOn()) print(utf8);
}

void printCancel() { print("*Cancel*\n"); }

InputItem nextInput(std::string_view prompt, Wanted wanted) {
  if (Frame* frame = activeFrame()) {
    runBeforeReadHook();
    InputItem item;
    if (frame->next < frame->items.size()) item = frame->items[frame->next++];
    else {
      item.kind = InputItem::Kind::cancelled;
      frame->ranOut = true;
    }
    if (echoOn()) {
      print(prompt);
      print(describe(item));
      print("\n");
    }
    return item;
  }
  for (;;) {
    const WaitingFor waiting(wanted);
    ReadResult read = readLine(prompt);
    InputItem item;
    if (read.status == ReadStatus::endOfInput) return item;
    if (read.status == ReadStatus::cancelled) {
      item.kind = InputItem::Kind::cancelled;
      return item;
    }
    // A transparent command at a prompt of a running command: run it, then ask again.
    if (!session().commandNames.empty() && !read.text.empty() && read.text.front() == '\'') {
      if (const auto word = parseCommandWord(read.text)) {
        runCommand(read.text);
        if (outputMidLine()) print("\n"); // the prompt asked again starts a line of its own
        continue;
      }
    }
    item.kind = InputItem::Kind::text;
    item.text = std::move(read.text);
    return item;
  }
}

} // namespace cadhost
