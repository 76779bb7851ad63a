// The nodes of the lists the host hands to the module come from blocks of many, and a node given
// back by acutRelRb waits to be used again: reading a drawing entity by entity makes and frees
// millions of nodes, which one heap call each would cost more than the reading itself.
#pragma once

#include "host/arx.h"

namespace cadhost {

// A zeroed node; null when no memory is left.
EntityList* takeNode();
// Gives a node back (its text, if any, is the caller's to free). The node must come from
// takeNode.
void giveBackNode(EntityList* node);

} // namespace cadhost
