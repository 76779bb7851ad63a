// AutoLISP, the least that serves: reading and evaluating expressions typed at the command
// line, and the functions that modules define with acedDefun and acedRegFunc.
#pragma once

#include "host/arx.h"

#include <string_view>

namespace cadhost::lisp {

enum class LineStatus {
  done,       // evaluated (or an error was reported); the result was printed
  incomplete, // an expression is still open: read another line and pass both, joined by '\n'
};

// Evaluates input that begins with '(' and prints the result as the host does, on the
// transcript; an error prints "; error: ..." and changes nothing more. Never throws.
LineStatus evaluateLine(std::string_view utf8);

// The current drawing's AutoLISP starts afresh: variables and function definitions go.
void resetForNewDrawing();

// Forgets every AutoLISP function that this module defined or registered (it is unloading).
void forgetModule(HINSTANCE module);

} // namespace cadhost::lisp
