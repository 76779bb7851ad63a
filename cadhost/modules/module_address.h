// Which mapped file an address lies in.
#pragma once

#include "host/arx.h"

namespace cadhost::modules {

// The load address of the file (program or shared object) that holds this address, or null.
HINSTANCE moduleOfAddress(const void* address);

} // namespace cadhost::modules
