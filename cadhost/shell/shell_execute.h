// ShellExecuteA's work, with the opener's patience given: how long an opener may take to say
// that it failed; one still running then is taken to be showing the document (or to wait for its
// window to be closed).
#pragma once

#include "platform/windows.h"

#include <chrono>

namespace cadhost::shell {

constexpr std::chrono::milliseconds kOpenerPatience{2000};

HINSTANCE shellExecute(LPCSTR verb, LPCSTR file, LPCSTR directory, std::chrono::milliseconds patience);

} // namespace cadhost::shell
