/*
 * Ties each change to the host's document manager to its undoing in a destructor. Without a
 * manager each step is skipped.
 */
#include "host/command_context.h"

#include "host/arx.h"
#include "host/module_instance.h"

namespace {

bool disableActivation() {
  AcApDocManager* manager = acDocManagerPtr();
  if (manager == nullptr) return false;
  manager->disableDocumentActivation();
  return true;
}

} // namespace

ModuleResourceScope::ModuleResourceScope() {
  if (AcApDocManager* manager = acDocManagerPtr()) manager->pushResourceHandle(moduleInstance);
}

ModuleResourceScope::~ModuleResourceScope() {
  if (AcApDocManager* manager = acDocManagerPtr()) manager->popResourceHandle();
}

CommandContext::CommandContext() : activationDisabled_(disableActivation()), resources_() {}

// This body runs before resources_ is destroyed, which gives the promised order out: activation
// first, then the handle.
CommandContext::~CommandContext() {
  if (!activationDisabled_) return;
  if (AcApDocManager* manager = acDocManagerPtr()) manager->enableDocumentActivation();
}
