// The resources of the modules that attached themselves as extension modules, found by id
// through the current resource handle.
#pragma once

#include "platform/resources.h"
#include "platform/windows.h"

#include <string>

namespace cadhost::dialogs {

// The instance handle of the module that the address lies in (its load address), or null.
HINSTANCE moduleContaining(const void* address);

// The resource table a module attached with, or null.
const ResourceTable* attachedResources(HINSTANCE module);

// The resource handle that is current (the document manager's resource stack).
HINSTANCE currentResources();

// Lookups in the resources of one module; null when it has no such resource.
const DialogTemplate* findDialogTemplate(HINSTANCE module, int id);
const BitmapResource* findBitmap(HINSTANCE module, int id);

// A name for a module in messages: its file name, or its handle.
std::string moduleName(HINSTANCE module);

} // namespace cadhost::dialogs
