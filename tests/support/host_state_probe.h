// The host's state that a command must leave as it found it, taken by a PROBE command that a
// test registers (addCommand("PROBE", ..., probeCommand)): document activation and the
// resource stack.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "cadhost/modules/doc_manager.h"
#include "host/arx.h"

namespace testsupport {

struct HostState {
  int activationDisables;
  std::size_t resourceDepth;
  HINSTANCE resources;
  bool operator==(const HostState&) const = default;
};

inline void PrintTo(const HostState& s, std::ostream* out) {
  *out << "{disables " << s.activationDisables << ", resource depth " << s.resourceDepth << ", top "
       << s.resources << "}";
}

// What each run of probeCommand saw, in order.
inline std::vector<HostState>& probes() {
  static std::vector<HostState> seen;
  return seen;
}

inline void probeCommand() {
  probes().push_back({cadhost::modules::activationDisableCount(), cadhost::modules::resourceStackDepth(),
                      cadhost::modules::currentResourceHandle()});
}

} // namespace testsupport
