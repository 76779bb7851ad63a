// AutoLISP's printed form of a value (Latin-1).
#pragma once

#include "cadhost/lisp/value.h"

#include <string>

namespace cadhost::lisp {

// quoted: strings in quotes with escapes, as the command line shows a result (prin1);
// otherwise strings as they are (princ).
std::string printed(const Value& value, bool quoted);

} // namespace cadhost::lisp
