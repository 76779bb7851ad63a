#include "cadhost/io/long_work.h"

#include <array>
#include <memory>

#include "cadhost/io/console.h"

namespace cadhost {
namespace {

// Items between two looks: a look costs a system call (the terminal's input) and a clock read.
constexpr std::uint32_t kItemsPerLook = 1024;

// A look only where a person types: a script is not cancelled by keys, and its transcript holds
// no progress line.
int progressDescriptor() { return inputSource() == InputSource::terminal ? 1 : -1; }

// Items between looks now: every item while a test has armed the look that cancels, so that it
// names an item, not a moment.
std::uint32_t itemsPerLook() { return cancelLookArmed() ? 1 : kItemsPerLook; }

} // namespace

struct CommandWork::Running {
  bool cancelled = false;
  std::array<std::uint64_t, 4> calls{}; // by ModuleCall
  std::uint32_t untilLook = itemsPerLook();
  ProgressLine line;
  explicit Running(std::string_view commandName) : line(std::string(commandName), 0, progressDescriptor()) {}
};

namespace {

using RunningWork = CommandWork::Running;

// The outermost command's work (not owned here); set and cleared by its CommandWork alone.
RunningWork*& running() {
  static RunningWork* work = nullptr;
  return work;
}

std::string callsText(const std::array<std::uint64_t, 4>& calls) {
  constexpr std::array<const char*, 4> kWords{"read", "made", "changed", "erased"};
  std::string text;
  for (std::size_t k = 0; k < calls.size(); ++k) {
    if (calls[k] == 0) continue;
    if (text.empty()) text = std::to_string(calls[k]) + (calls[k] == 1 ? " object " : " objects ") + kWords[k];
    else text += ", " + std::to_string(calls[k]) + " " + kWords[k];
  }
  return text;
}

} // namespace

LongWork::LongWork(std::string what, std::uint64_t total)
    : line_(std::move(what), total, progressDescriptor()), every_(itemsPerLook()), untilLook_(every_) {}

void LongWork::look(std::uint64_t done) {
  untilLook_ = every_;
  line_.update(done);
  if (!cancellable_) return;
  if (commandCancelled() || cancelTyped()) {
    markCommandCancelled();
    throw WorkCancelled{};
  }
}

CommandWork::CommandWork(std::string_view commandName, bool transparent) {
  if (running() && !transparent) return;
  owner_ = true;
  outer_ = running();
  running_ = std::make_unique<Running>(commandName);
  running() = running_.get();
}

CommandWork::~CommandWork() {
  if (owner_) running() = outer_;
}

bool CommandWork::cancelled() const { return running_ ? running_->cancelled : commandCancelled(); }

void markCommandCancelled() {
  if (RunningWork* work = running()) work->cancelled = true;
}

bool commandCancelled() {
  const RunningWork* work = running();
  return work != nullptr && work->cancelled;
}

std::function<void()> commandWorkSnapshot() {
  return [work = running()] { running() = work; };
}

bool moduleCallGoesOn(ModuleCall kind) {
  RunningWork* work = running();
  if (!work) return true;
  if (work->cancelled) return false;
  ++work->calls[static_cast<std::size_t>(kind)];
  if (--work->untilLook != 0) return true;
  work->untilLook = itemsPerLook();
  work->line.updateText(callsText(work->calls));
  if (!cancelTyped()) return true;
  work->cancelled = true;
  return false;
}

} // namespace cadhost
