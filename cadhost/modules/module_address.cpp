/*
 * Asks the dynamic loader which mapped file holds an address and returns its base.
 */
#include "cadhost/modules/module_address.h"

#include <dlfcn.h>

namespace cadhost::modules {

HINSTANCE moduleOfAddress(const void* address) {
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

} // namespace cadhost::modules
