// acrxSysRegistry(): the host's dictionary of service objects.
#include "cadhost/modules/command_stack.h"
#include "cadhost/modules/loader.h"

#include <cstring>

namespace {

// Compares the key, case included, with two fixed names and hands out the address of an object it
// does not own; null and other keys give null.
class SystemRegistry final : public AcRxDictionary {
public:
  AcRxObject* at(const char* key) const override {
    if (key == nullptr) return nullptr;
    if (std::strcmp(key, ACRX_COMMAND_DOCK) == 0) return &cadhost::modules::commandStack();
    if (std::strcmp(key, ACRX_DYNAMIC_LINKER) == 0) return &cadhost::modules::dynamicLinker();
    return nullptr;
  }
};

} // namespace

extern "C" AcRxDictionary* acrxSysRegistry() {
  // Built on the first call and shared by later ones.
  static SystemRegistry registry;
  return &registry;
}
