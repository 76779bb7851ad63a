#pragma once
#include "platform/resources.h"
// The module's dialog templates and bitmaps.
extern const ResourceTable kModuleResources;
