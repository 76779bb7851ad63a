/*
 * Keeps the commands registered by modules in one list of groups that the AcEdCommandStack object
 * and the free functions share. Registration checks the names, creates the group on first need and
 * notes which module holds the function. Lookup walks that list, and removal works by group, by
 * command or by module. A group exists only while it has commands, so each way of removing
 * commands also drops what it leaves empty.
 */
#include "cadhost/modules/command_stack.h"

#include "cadhost/modules/module_address.h"

#include <algorithm>
#include <cctype>

namespace cadhost::modules {
namespace {

// Results of the command stack, as the host's error status numbers them.
constexpr int kOk = AcadApp::eOk;
constexpr int kKeyNotFound = AcadApp::eKeyNotFound;
constexpr int kInvalidInput = AcadApp::eInvalidInput;
constexpr int kDuplicateKey = 4;

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char above 0x7F can be.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A command name is one word of visible characters.
bool validName(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  for (const char* p = name; *p != '\0'; ++p) {
    // Taken as unsigned so that Latin-1 letters above 0x7F pass; as a signed char they would be
    // negative and fail the test against the space.
    const auto c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c == 0x7F || c == '\'' ) return false;
  }
  return true;
}

// Built on first use, so it is ready whenever the first caller arrives. Pointers into it, such as
// those from findGroup, last only until a group is added or erased.
std::vector<CommandGroup>& groups() {
  static std::vector<CommandGroup> all;
  return all;
}

CommandGroup* findGroup(std::string_view name) {
  for (CommandGroup& group : groups())
    if (sameName(group.name, name)) return &group;
  return nullptr;
}

class CommandStack final : public AcEdCommandStack {
public:
  int addCommand(const char* groupName, const char* globalName, const char* localName,
                 std::int32_t commandFlags, AcRxFunctionPtr function, AcEdUIContext*, int, HINSTANCE,
                 AcEdCommand** command) override {
    if (command != nullptr) *command = nullptr;
    // Every check comes before the group is created, so a refused call leaves no empty group
    // behind.
    if (!validName(groupName) || !validName(globalName) || function == nullptr) return kInvalidInput;
    if (localName == nullptr || *localName == '\0') localName = globalName;
    if (!validName(localName)) return kInvalidInput;
    CommandGroup* group = findGroup(groupName);
    if (group != nullptr) {
      // Duplicates are looked for within this group only. The same name in another group is
      // accepted, and findCommand then chooses between them.
      for (const RegisteredCommand& c : group->commands)
        if (sameName(c.globalName, globalName) || sameName(c.localName, localName)) return kDuplicateKey;
    } else {
      group = &groups().emplace_back(CommandGroup{groupName, {}});
    }
    // The owner is worked out from the function's address; the HINSTANCE argument is ignored.
    // removeCommandsOf relies on this value when the module goes.
    group->commands.push_back(RegisteredCommand{groupName, globalName, localName, commandFlags, function,
                                                moduleOfAddress(reinterpret_cast<const void*>(function))});
    return kOk;
  }

  int removeGroup(const char* groupName) override {
    if (groupName == nullptr) return kInvalidInput;
    auto& all = groups();
    const auto it = std::find_if(all.begin(), all.end(), [&](const CommandGroup& g) { return sameName(g.name, groupName); });
    if (it == all.end()) return kKeyNotFound;
    all.erase(it);
    return kOk;
  }

  // Matches the global name only, so a command cannot be removed by its local name. An unknown
  // group and an unknown command give the same result.
  int removeCmd(const char* groupName, const char* globalName) override {
    if (groupName == nullptr || globalName == nullptr) return kInvalidInput;
    CommandGroup* group = findGroup(groupName);
    if (group == nullptr) return kKeyNotFound;
    auto& commands = group->commands;
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [&](const RegisteredCommand& c) { return sameName(c.globalName, globalName); });
    if (it == commands.end()) return kKeyNotFound;
    commands.erase(it);
    // A group lives as long as it has commands.
    if (commands.empty()) std::erase_if(groups(), [](const CommandGroup& g) { return g.commands.empty(); });
    return kOk;
  }
};

} // namespace

std::optional<RegisteredCommand> findCommand(std::string_view name) {
  const auto& all = groups();
  // Walks the groups from newest to oldest: with ZOOM in A and then in B, B's is returned. A group
  // that was emptied and registered again counts as new, since it joins at the end.
  for (auto group = all.rbegin(); group != all.rend(); ++group)
    for (const RegisteredCommand& c : group->commands)
      if (sameName(c.globalName, name) || sameName(c.localName, name)) return c;
  return std::nullopt;
}

const std::vector<CommandGroup>& commandGroups() { return groups(); }

// Two passes, because erasing a group inside the first loop would invalidate the iteration over
// the groups.
void removeCommandsOf(HINSTANCE module) {
  auto& all = groups();
  for (CommandGroup& group : all)
    std::erase_if(group.commands, [&](const RegisteredCommand& c) { return c.module == module; });
  std::erase_if(all, [](const CommandGroup& g) { return g.commands.empty(); });
}

AcEdCommandStack& commandStack() {
  static CommandStack stack;
  return stack;
}

} // namespace cadhost::modules
