// The document manager: document activation (counted, so brackets nest) and the stack of
// resource handles that decides whose resources a dialog or bitmap is found in.
#pragma once

#include "host/arx.h"

#include <cstddef>
#include <functional>

namespace cadhost::modules {

// The resource handle on top of the stack, or null when none is pushed (cadhost's own).
HINSTANCE currentResourceHandle();
std::size_t resourceStackDepth();

// How many disables are not yet matched by an enable; activation is enabled at 0.
int activationDisableCount();

// The object acDocManagerPtr() returns.
AcApDocManager& documentManager();

// The activation count and the resource stack now; what it returns puts both back.
std::function<void()> documentManagerSnapshot();

} // namespace cadhost::modules
