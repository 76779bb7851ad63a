// A fault skips the destructors of the commands it leaves: their names go from CMDNAMES again.
#include "cadhost/app/session.h"
#include "cadhost/faults/fault_guard.h"

namespace {

const bool registered = [] {
  cadhost::faults::addStateToRestore([] {
    return std::function<void()>([names = cadhost::session().commandNames] { cadhost::session().commandNames = names; });
  });
  return true;
}();

} // namespace
