// The loader's records of the loaded modules, shared by the files of cadhost/modules.
#pragma once

#include "cadhost/modules/loader.h"

#include <memory>
#include <vector>

namespace cadhost::modules {

using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);

struct ModuleRecord {
  LoadedModule info;
  void* library = nullptr; // the dlopen handle
  EntryPoint entry = nullptr;
};

// In load order. A record's address is the module's application id.
std::vector<std::unique_ptr<ModuleRecord>>& moduleRecords();

// The module being sent an application message right now (the innermost), or null.
HINSTANCE moduleReceivingMessage();

// The record whose application id this is, or null.
ModuleRecord* recordForApplicationId(const void* applicationId);

} // namespace cadhost::modules
