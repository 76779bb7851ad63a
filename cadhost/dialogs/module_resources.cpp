/*
 * Keeps a table from module handle to the resources that module attached with, and answers lookups
 * by id from it. AfxAttachModule fills the table and AfxDetachModule empties it; the find
 * functions return null for a module that is not in it.
 */
#include "cadhost/dialogs/module_resources.h"

#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/module_address.h"
#include "platform/dialog.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace cadhost::dialogs {
namespace {

// Built on first use, so a module may attach while static objects are still being constructed. The
// map holds bare pointers: a resource table must stay alive until its module is detached.
std::map<HINSTANCE, const ResourceTable*>& attached() {
  static std::map<HINSTANCE, const ResourceTable*> modules;
  return modules;
}

} // namespace

HINSTANCE moduleContaining(const void* address) { return modules::moduleOfAddress(address); }

HINSTANCE currentResources() { return modules::currentResourceHandle(); }

const ResourceTable* attachedResources(HINSTANCE module) {
  const auto found = attached().find(module);
  return found == attached().end() ? nullptr : found->second;
}

const DialogTemplate* findDialogTemplate(HINSTANCE module, int id) {
  const ResourceTable* table = attachedResources(module);
  if (table == nullptr) return nullptr;
  // The first entry with the id wins if a table holds it twice.
  for (std::size_t i = 0; i < table->dialogCount; ++i)
    if (table->dialogs[i].id == id) return &table->dialogs[i];
  return nullptr;
}

const BitmapResource* findBitmap(HINSTANCE module, int id) {
  const ResourceTable* table = attachedResources(module);
  if (table == nullptr) return nullptr;
  for (std::size_t i = 0; i < table->bitmapCount; ++i)
    if (table->bitmaps[i].id == id) return &table->bitmaps[i];
  return nullptr;
}

std::string moduleName(HINSTANCE module) {
  Dl_info info{};
  // The handle is itself an address inside the module, which is what dladdr needs to find the
  // file.
  if (module != nullptr && dladdr(module, &info) != 0 && info.dli_fname && *info.dli_fname)
    return std::filesystem::path(info.dli_fname).filename().string();
  char text[32];
  std::snprintf(text, sizeof text, "%p", module);
  return text;
}

} // namespace cadhost::dialogs

HINSTANCE AfxAttachModule(const void* addressInModule, const ResourceTable* resources) {
  const HINSTANCE module = cadhost::dialogs::moduleContaining(addressInModule);
  // Attaching again replaces the earlier table. With null resources nothing is stored, yet the
  // handle is still returned.
  if (module != nullptr && resources != nullptr) cadhost::dialogs::attached()[module] = resources;
  return module;
}

void AfxDetachModule(HINSTANCE module) { cadhost::dialogs::attached().erase(module); }
