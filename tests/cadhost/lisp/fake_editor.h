// A stand-in for cadhost's editor in the AutoLISP tests: selection sets of fixed entities and
// entity data, with a count of the sets still alive.
#pragma once

namespace fakeeditor {

// (ssget) gives entities 1 and 2, (ssget "_X") gives 1, 2 and 3, other modes give nothing.
// Entity n has the handle "n" in hexadecimal and is a LINE from (n, 2n).
int liveSets();
void reset();

} // namespace fakeeditor
