// The console: one transcript on standard output, and the user's input from the terminal or
// from a script file. Everything the user sees goes through here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "cadhost/io/code_page.h"
#include "cadhost/io/key_decoder.h"

namespace cadhost {

// Where input comes from.
enum class InputSource {
  terminal, // standard input is a terminal: cooked mode for lines, raw mode for keys
  stream,   // standard input is a pipe or a file (echoed like a script)
  script,   // the --script file
};

// Starts reading from standard input (terminal or stream). Call once at start.
void useStandardInput();
// Reads input from this file, line by line. False if it cannot be opened.
bool useScriptFile(const std::filesystem::path& file);
// Reads input from this text (unit tests and fuzzing).
void useScriptText(std::string text);
InputSource inputSource();

// --- Output. ---
// Every text is shown through terminalText (terminal_text.h): no byte of it drives the terminal.
// Text that is already UTF-8.
void print(std::string_view utf8);
// Latin-1 bytes from the module, shown as UTF-8.
void printLatin1(std::string_view latin1);
// The host's own terminal control sequences (clearing the screen, inverse video) as they are:
// never text that came from a file, a drawing or a module.
void printControl(std::string_view sequence);
// A message on standard error (after the transcript so far), shown as the transcript is.
void printError(std::string_view utf8);
// latin1ToUtf8 and utf8ToLatin1 (Windows Latin-1) come from the code-page conversions.
// Flushes the transcript (before a child program runs, before exit).
void flushOutput();
// True while the last character printed was not a newline.
bool outputMidLine();
// From now on no person reads the transcript (fuzzing): texts go out as they come, without the
// conversions for a terminal, and a dialog is drawn only once, as it closes (see showWindow).
void usePlainTranscript();
bool plainTranscript();

// --- Line input. ---
enum class ReadStatus { line, cancelled, endOfInput };
struct ReadResult {
  ReadStatus status = ReadStatus::endOfInput;
  std::string text; // UTF-8, without the line end; empty line = Enter
  bool ok() const { return status == ReadStatus::line; }
};

// Prints the prompt (UTF-8) and reads one line. The typed "^C" and, on a terminal, a real
// Ctrl+C give cancelled. In script and stream mode the line is echoed after the prompt, so the
// transcript reads as the user saw it; a terminal echoes itself.
ReadResult readLine(std::string_view prompt);
// True once input has ended; every later read gives endOfInput at once.
bool inputEnded();

// --- Keys, for the dialog runtime. ---
// On a terminal: switches it to raw mode for its lifetime (restored on every path, also on a
// cancel). Elsewhere it does nothing. Nestable.
class RawTerminal {
public:
  RawTerminal();
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;
  bool active() const { return active_; }

private:
  bool active_ = false;
};

// Reads one key from the terminal; use inside a RawTerminal. Not for script or stream input:
// there the dialog runtime reads lines with readLine. With reportResize, a resize of the
// terminal while it waits ends the wait with KeyKind::resized, so that what is shown can be
// drawn again at once: a resize since the last forgetResizes counts, so that one which comes
// after the size was read for a drawing is never lost.
Key readKey(bool reportResize = false);
// Forgets the resizes so far: called right before the terminal's size is read for a drawing.
void forgetResizes();

// How deeply RawTerminal is nested now, and the way back to an earlier depth for a caught
// fault, which skips the destructors: at depth 0 the terminal's saved mode is put back.
int rawTerminalDepth();
void unwindRawTerminal(int depth);

// Called before each line or key is read (cadhost's fault test hook sets it); null for none.
// Input from elsewhere (values queued by acedCommand) calls runBeforeReadHook itself.
void setBeforeReadHook(void (*hook)());
void runBeforeReadHook();

// Set by SIGINT on a terminal; cleared by a read that reports it as cancelled.
bool interruptPending();
void clearInterrupt();

// --- A cancel while a command works. ---
// True when Ctrl+C or, at a terminal, Escape was typed since the last look; taken with the look.
// The look never waits for input, and the keys typed ahead with the Escape stay for the next
// prompt.
bool cancelTyped();
// A seam for tests: the n-th look from now on (1: the next) finds a cancel, as if typed; 0
// takes the seam away again.
void cancelAtLook(std::uint64_t n);
bool cancelLookArmed();

} // namespace cadhost
