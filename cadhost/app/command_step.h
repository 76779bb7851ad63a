// One undo step per command: the outermost command that runs gathers what it and the commands
// it runs change; one that faults or ends by an exception puts all of it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cadhost {

class Database;

class CommandStep {
public:
  explicit CommandStep(std::string_view commandName);
  ~CommandStep(); // ends the step as kept unless finish said otherwise
  CommandStep(const CommandStep&) = delete;
  CommandStep& operator=(const CommandStep&) = delete;
  void finish(bool kept);

private:
  Database* drawing_ = nullptr; // null: no step (U and REDO themselves)
  std::uint32_t serial_ = 0;
  bool outermost_ = false;
  std::string name_;
};

} // namespace cadhost
