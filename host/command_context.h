// The bracket around every handler call: document activation off and the module's resources
// current while it runs, both restored on every way out, an exception included.
#pragma once

// The resource half alone: pushes moduleInstance as the host's resource handle, pops it again.
class ModuleResourceScope {
public:
  ModuleResourceScope();
  ~ModuleResourceScope();
  ModuleResourceScope(const ModuleResourceScope&) = delete;
  ModuleResourceScope& operator=(const ModuleResourceScope&) = delete;
};

// Order in: disable activation, push the handle. Order out: enable activation, pop the handle.
class CommandContext {
public:
  CommandContext();
  ~CommandContext();
  CommandContext(const CommandContext&) = delete;
  CommandContext& operator=(const CommandContext&) = delete;

private:
  bool activationDisabled_; // first member: set before the resource handle is pushed
  ModuleResourceScope resources_;
};
