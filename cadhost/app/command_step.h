// One undo step per command: the outermost command that runs gathers what it and the commands
// it runs change; one that faults, ends by an exception or is cancelled while it works puts all
// of it back. A cancel is said ("*Cancel*") once, when the outermost ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cadhost/io/long_work.h"

namespace cadhost {

class Database;

class CommandStep {
public:
  // transparent: run at a prompt of another command, whose step it joins; a cancel stops it alone.
  explicit CommandStep(std::string_view commandName, bool transparent = false);
  ~CommandStep(); // ends the step as kept unless finish said otherwise
  CommandStep(const CommandStep&) = delete;
  CommandStep& operator=(const CommandStep&) = delete;
  void finish(bool kept);

private:
  Database* drawing_ = nullptr; // null: no step (U and REDO themselves)
  std::uint32_t serial_ = 0;
  bool outermost_ = false;
  bool finished_ = false;
  std::string name_;
  CommandWork work_;
};

} // namespace cadhost
