// Attach and detach: when the host maps the module, it records its instance handle and makes
// its dialog templates and bitmaps known; unmapping undoes both. Nothing else happens here.
#include "host/module_instance.h"
#include "platform/dialog.h"
#include "ui/resources.h"

HINSTANCE moduleInstance = nullptr;

namespace {

struct ModuleAttachment {
  ModuleAttachment() { moduleInstance = AfxAttachModule(&moduleInstance, &kModuleResources); }
  ~ModuleAttachment() {
    AfxDetachModule(moduleInstance);
    moduleInstance = nullptr;
  }
  ModuleAttachment(const ModuleAttachment&) = delete;
  ModuleAttachment& operator=(const ModuleAttachment&) = delete;
};

const ModuleAttachment attachment;

} // namespace
