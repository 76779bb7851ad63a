// Entity and selection-set names: two machine words, compared and copied as a pair.
#pragma once

#include "host/arx.h"

inline bool sameName(const ads_name a, const ads_name b) { return a[0] == b[0] && a[1] == b[1]; }

inline void copyName(const ads_name from, ads_name to) {
  to[0] = from[0];
  to[1] = from[1];
}
