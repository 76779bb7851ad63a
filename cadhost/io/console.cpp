// The transcript on standard output and the input from the terminal, a stream or a script.
#include "cadhost/io/console.h"
#include "cadhost/io/outside_answers.h"
#include "cadhost/io/progress_line.h"
#include "cadhost/io/terminal_text.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace cadhost {
namespace {

volatile std::sig_atomic_t interruptFlag = 0;
// The write end of the pipe that a resize of the terminal puts a byte into, so that a wait for
// a key wakes up at once; -1 before the terminal is set up.
volatile std::sig_atomic_t resizeWriteEnd = -1;

// A SIGINT also wakes a wait through a pipe: one that came just before the wait began would
// otherwise leave the wait blocked with the flag set.
volatile std::sig_atomic_t interruptWriteEnd = -1;

extern "C" void onInterrupt(int) {
  const int saved = errno;
  interruptFlag = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = interruptWriteEnd >= 0 ? ::write(interruptWriteEnd, &byte, 1) : 0;
  errno = saved;
}

extern "C" void onResize(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe holds a resize already, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = resizeWriteEnd >= 0 ? ::write(resizeWriteEnd, &byte, 1) : 0;
  errno = saved;
}

struct ConsoleState {
  InputSource source = InputSource::stream;
  std::string script;        // whole script text in script mode
  std::size_t scriptPos = 0; // next unread byte of it
  bool ended = false;
  bool midLine = false;
  bool echo = true;          // echo input after the prompt
  bool plain = false;        // no person reads the transcript
  int rawDepth = 0;
  std::optional<termios> savedTerminal;
  std::optional<termios> terminalAtStart; // put back when the program ends
  void (*beforeRead)() = nullptr;
  int resizeReadEnd = -1;     // readable after the terminal was resized
  int interruptReadEnd = -1;  // readable after a SIGINT
  std::string input;          // bytes read from standard input and not used yet
  std::size_t inputPos = 0;   // the first of them
  std::uint64_t cancelAt = 0; // the look that finds a cancel (a test's seam), 0 for none
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

void installInterruptHandler(ConsoleState& s) {
  int ends[2];
  if (s.interruptReadEnd < 0 && ::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    s.interruptReadEnd = ends[0];
    interruptWriteEnd = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
}

// A resize wakes readKey through a pipe: a flag alone could be set just before the wait starts.
void installResizeHandler(ConsoleState& s) {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  s.resizeReadEnd = ends[0];
  resizeWriteEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = onResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

// Empties the resize pipe; true if it held anything.
bool takeResize(ConsoleState& s) {
  if (s.resizeReadEnd < 0) return false;
  bool any = false;
  char bytes[64];
  while (::read(s.resizeReadEnd, bytes, sizeof bytes) > 0) any = true;
  return any;
}

// Waits until standard input has a byte or the terminal is resized; true for a resize. The
// view's queries are answered meanwhile.
bool waitForInputOrResize(ConsoleState& s) {
  if (s.inputPos < s.input.size() || s.resizeReadEnd < 0) return false;
  for (;;) {
    pollfd fds[] = {{0, POLLIN, 0}, {s.resizeReadEnd, POLLIN, 0}, {postedWorkDescriptor(), POLLIN, 0}};
    const int ready = ::poll(fds, 3, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready > 0 && (fds[1].revents & POLLIN) != 0 && takeResize(s)) return true;
    if (ready > 0 && (fds[0].revents & POLLIN) == 0 && (fds[2].revents & POLLIN) != 0) {
      runMainThreadWork();
      continue;
    }
    return false; // input, its end or an error: the read that follows tells which
  }
}

// One line from the script text; nullopt at its end.
std::optional<std::string> nextScriptLine(ConsoleState& s) {
  if (s.scriptPos >= s.script.size()) return std::nullopt;
  const std::size_t end = s.script.find('\n', s.scriptPos);
  std::string line = s.script.substr(s.scriptPos, end == std::string::npos ? std::string::npos
                                                                          : end - s.scriptPos);
  s.scriptPos = end == std::string::npos ? s.script.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

constexpr char kEscape = 0x1B;
constexpr char kCtrlC = 0x03;
constexpr std::size_t kBlock = 64 * 1024; // a pipe is read in blocks, not byte by byte

enum class FdRead { data, interrupted, none, end, outside };

void clearStaleInterrupt(ConsoleState& s) {
  char bytes[64];
  if (s.interruptReadEnd >= 0)
    while (::read(s.interruptReadEnd, bytes, sizeof bytes) > 0) {
    }
}

// Reads what standard input has (up to a block) onto the unused input. A SIGINT on a terminal
// interrupts a wait without limit; with a timeout (ms, not negative) none may come. A line read
// (lineRead) also ends at a SIGINT that came just before it began, and at an answer from the view.
// Every wait without limit, for a line or a key, answers the view's queries meanwhile.
FdRead readMore(ConsoleState& s, int timeoutMs = -1, bool lineRead = false) {
  if (s.inputPos > 0 && s.inputPos == s.input.size()) {
    s.input.clear();
    s.inputPos = 0;
  }
  for (;;) {
    if (timeoutMs < 0) {
      // A wait without limit: for input, posted work and, for a line, a SIGINT and an answer
      // from the view.
      if (lineRead && interruptFlag) return FdRead::interrupted;
      const int answers = lineRead ? outsideAnswerDescriptor() : -1;
      const int interrupts = lineRead ? s.interruptReadEnd : -1;
      pollfd fds[] = {{0, POLLIN, 0}, {interrupts, POLLIN, 0}, {answers, POLLIN, 0}, {postedWorkDescriptor(), POLLIN, 0}};
      const int ready = ::poll(fds, 4, -1); // negative descriptors are left out
      if (lineRead && interruptFlag) return FdRead::interrupted;
      if (ready < 0) {
        if (errno == EINTR) continue;
      } else if ((fds[0].revents & POLLIN) == 0) {
        if ((fds[3].revents & POLLIN) != 0) {
          runMainThreadWork();
          continue;
        }
        if ((fds[2].revents & POLLIN) != 0) return FdRead::outside;
        if ((fds[1].revents & POLLIN) != 0) { // a SIGINT already taken back: its byte is stale
          clearStaleInterrupt(s);
          continue;
        }
      }
    }
    if (timeoutMs >= 0) {
      pollfd fd{0, POLLIN, 0};
      const int ready = ::poll(&fd, 1, timeoutMs);
      if (ready == 0) return FdRead::none;
      if (ready < 0) {
        if (errno == EINTR) continue;
        return FdRead::none;
      }
    }
    char block[kBlock];
    const ssize_t n = ::read(0, block, sizeof block);
    if (n > 0) {
      s.input.append(block, static_cast<std::size_t>(n));
      return FdRead::data;
    }
    if (n < 0 && errno == EINTR) {
      if (interruptFlag && timeoutMs < 0) return FdRead::interrupted;
      continue;
    }
    return FdRead::end;
  }
}

// The bytes of a key sent as an escape sequence come together: a gap longer than this after
// an Escape means the Escape was a key of its own.
constexpr int kSequenceGapMs = 50;

// The next byte of the unused input or, when there is none, of standard input, left unused;
// waits at most timeoutMs (negative: without limit).
std::optional<unsigned char> peekByte(ConsoleState& s, int timeoutMs) {
  while (s.inputPos == s.input.size()) {
    const FdRead read = readMore(s, timeoutMs);
    if (read == FdRead::none || read == FdRead::end) return std::nullopt;
  }
  return static_cast<unsigned char>(s.input[s.inputPos]);
}

std::optional<unsigned char> readByte(ConsoleState& s, int timeoutMs) {
  const auto byte = peekByte(s, timeoutMs);
  if (byte) ++s.inputPos;
  return byte;
}

// What follows an Escape when it starts a CSI or SS3 sequence ("[A", "OP", "[5~"): taken up to
// and with its final byte. Anything else stays unread, and the result is empty.
std::string readSequenceTail(ConsoleState& s) {
  std::string tail;
  const auto first = peekByte(s, kSequenceGapMs);
  if (!first || (*first != '[' && *first != 'O')) return tail;
  tail.push_back(static_cast<char>(*readByte(s, kSequenceGapMs)));
  while (const auto c = readByte(s, kSequenceGapMs)) {
    tail.push_back(static_cast<char>(*c));
    if (*c >= 0x40 && *c <= 0x7E) break;
  }
  return tail;
}

// A terminal in line mode hands over a line as soon as Escape is typed (it is a line end
// there, see useStandardInput): an arrow key or another key sent as an escape sequence then
// leaves the rest of its sequence behind, which goes with it.
void dropEscapeSequenceRest(ConsoleState& s) {
  std::optional<termios> lineMode;
  termios now{};
  if (s.inputPos == s.input.size() && tcgetattr(0, &now) == 0 && (now.c_lflag & ICANON) != 0) {
    // The rest waits in the terminal's unfinished line: read it as keys.
    lineMode = now;
    termios keys = now;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &keys);
  }
  readSequenceTail(s);
  if (lineMode) tcsetattr(0, TCSANOW, &*lineMode);
}

// One line of standard input, without its end. On a terminal a carriage return ends the line
// too (Enter typed ahead while a dialog held the terminal in raw mode arrives untranslated),
// and so does Escape, which stays at the line's end so that the line reads as a cancel.
FdRead readFdLine(ConsoleState& s, std::string& line, bool terminal) {
  line.clear();
  constexpr char kTerminalLineEnds[] = {'\n', '\r', kEscape};
  const std::string_view ends =
      terminal ? std::string_view(kTerminalLineEnds, std::size(kTerminalLineEnds)) : std::string_view("\n");
  for (;;) {
    const std::size_t end = s.input.find_first_of(ends, s.inputPos);
    if (end != std::string::npos) {
      line.assign(s.input, s.inputPos, end - s.inputPos);
      s.inputPos = end + 1;
      if (s.input[end] == kEscape) {
        line.push_back(kEscape);
        dropEscapeSequenceRest(s);
      }
      break;
    }
    const FdRead more = readMore(s, -1, true);
    if (more == FdRead::data) continue;
    if (more == FdRead::interrupted || more == FdRead::outside) return more;
    if (s.inputPos == s.input.size()) return FdRead::end;
    line.assign(s.input, s.inputPos); // a last line without a newline
    s.inputPos = s.input.size();
    break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return FdRead::data;
}

void writeVerbatim(std::string_view text) {
  if (text.empty()) return;
  wipeProgressLine();
  std::fwrite(text.data(), 1, text.size(), stdout);
  state().midLine = text.back() != '\n';
}

// Everything bound for the transcript passes here: file names, drawing texts and module output
// can hold bytes that would drive the terminal.
void writeRaw(std::string_view text) { writeVerbatim(state().plain ? text : terminalText(text)); }

// "^C" as typed, or Ctrl+C or Escape anywhere in the line.
bool isCancelText(std::string_view line) {
  return line == "^C" || line.find(kCtrlC) != std::string_view::npos || line.find(kEscape) != std::string_view::npos;
}

// A line as the transcript shows it: control characters in caret notation ("^[" for Escape).
std::string visible(std::string_view line) {
  std::string shown;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\t') {
      shown += '^';
      shown += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7F) {
      shown += "^?";
    } else {
      shown += c;
    }
  }
  return shown;
}

// No control character but the tab reaches a command, a file name or any other answer.
void dropControlCharacters(std::string& line) { line = withoutTerminalControls(line); }

void restoreTerminalAtStart() {
  auto& s = state();
  if (s.terminalAtStart) tcsetattr(0, TCSANOW, &*s.terminalAtStart);
}

// An answer from the view, shown as if it had been typed; nothing when none waits any more.
std::optional<ReadResult> outsideLine() {
  const auto answer = takeOutsideAnswer();
  if (!answer) return std::nullopt;
  ReadResult result;
  if (answer->cancelled) {
    writeRaw("^C\n");
    result.status = ReadStatus::cancelled;
    return result;
  }
  writeRaw(answer->text);
  writeRaw("\n");
  result.status = ReadStatus::line;
  result.text = answer->text;
  return result;
}

} // namespace

void useStandardInput() {
  auto& s = state();
  s.source = isatty(0) ? InputSource::terminal : InputSource::stream;
  // A terminal echoes what is typed; anything else is echoed into the transcript.
  s.echo = !(s.source == InputSource::terminal && isatty(1));
  if (s.source != InputSource::terminal) return;
  installInterruptHandler(s);
  installResizeHandler(s);
  // Escape ends a line as Enter does, so that it cancels the prompt at once, as a CAD host's
  // command line does; the terminal gets its own setting back when the program ends.
  termios mode{};
  if (tcgetattr(0, &mode) != 0) return;
  s.terminalAtStart = mode;
  mode.c_cc[VEOL] = kEscape;
  if (tcsetattr(0, TCSANOW, &mode) == 0) std::atexit(restoreTerminalAtStart);
}

bool useScriptFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  useScriptText(std::string(std::istreambuf_iterator<char>(in), {}));
  return true;
}

void useScriptText(std::string text) {
  auto& s = state();
  s.source = InputSource::script;
  s.script = std::move(text);
  s.scriptPos = 0;
  s.ended = false;
  s.echo = true;
}

InputSource inputSource() { return state().source; }

void print(std::string_view utf8) { writeRaw(utf8); }

void printLatin1(std::string_view latin1) {
  if (state().plain) writeVerbatim(latin1);
  else writeRaw(latin1ToUtf8(latin1));
}

void printControl(std::string_view sequence) { writeVerbatim(sequence); }

void printError(std::string_view utf8) {
  flushOutput();
  const std::string shown = terminalText(utf8);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
}

void flushOutput() { std::fflush(stdout); }

bool outputMidLine() { return state().midLine; }

void usePlainTranscript() { state().plain = true; }

bool plainTranscript() { return state().plain; }

ReadResult readLine(std::string_view prompt) {
  auto& s = state();
  runBeforeReadHook();
  runWaitListener();
  const WaitingIdle idle;
  // A Ctrl-C from before this prompt is stale; one typed once the prompt shows must count, so
  // it is cleared before the prompt reaches the terminal, not after.
  if (s.source != InputSource::script) clearInterrupt();
  writeRaw(prompt);
  ReadResult result;
  if (s.ended) {
    if (s.midLine) writeRaw("\n");
    return result;
  }
  std::string line;
  bool interrupted = false;
  if (s.source == InputSource::script) {
    auto next = nextScriptLine(s);
    if (!next) {
      s.ended = true;
    } else {
      line = std::move(*next);
    }
  } else {
    flushOutput();
    FdRead read = readFdLine(s, line, s.source == InputSource::terminal);
    for (; read == FdRead::outside; read = readFdLine(s, line, s.source == InputSource::terminal))
      if (auto answer = outsideLine()) return std::move(*answer);
    interrupted = read == FdRead::interrupted;
    s.ended = read == FdRead::end;
  }
  if (s.ended) {
    if (s.midLine) writeRaw("\n");
    return result;
  }
  if (interrupted) {
    clearInterrupt();
    writeRaw(s.echo ? "^C\n" : "\n"); // a terminal shows the ^C itself
    result.status = ReadStatus::cancelled;
    return result;
  }
  const bool cancelled = isCancelText(line);
  if (s.echo) {
    writeRaw(visible(line));
    writeRaw("\n");
  } else if (cancelled && line.back() == kEscape) {
    writeRaw("\n"); // the terminal showed the Escape, but no line end
  } else {
    s.midLine = false; // the terminal's own echo ended the line
  }
  result.status = cancelled ? ReadStatus::cancelled : ReadStatus::line;
  if (!cancelled) {
    dropControlCharacters(line);
    result.text = std::move(line);
  }
  return result;
}

bool inputEnded() { return state().ended; }

RawTerminal::RawTerminal() {
  auto& s = state();
  if (s.source != InputSource::terminal) return;
  if (s.rawDepth++ == 0) {
    termios current{};
    if (tcgetattr(0, &current) != 0) {
      --s.rawDepth;
      return;
    }
    s.savedTerminal = current;
    termios raw = current;
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | BRKINT | INPCK | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    flushOutput();
    // TCSANOW, not TCSAFLUSH: keys typed ahead of a dialog are kept for it.
    tcsetattr(0, TCSANOW, &raw);
  }
  active_ = true;
}

namespace {

void restoreCookedTerminal(ConsoleState& s) {
  if (!s.savedTerminal) return;
  flushOutput();
  // TCSANOW: what was typed ahead of the next prompt stays for it.
  tcsetattr(0, TCSANOW, &*s.savedTerminal);
  s.savedTerminal.reset();
}

} // namespace

RawTerminal::~RawTerminal() {
  if (!active_) return;
  auto& s = state();
  if (--s.rawDepth == 0) restoreCookedTerminal(s);
}

int rawTerminalDepth() { return state().rawDepth; }

void unwindRawTerminal(int depth) {
  auto& s = state();
  if (depth < 0 || s.rawDepth <= depth) return;
  s.rawDepth = depth;
  if (depth == 0) restoreCookedTerminal(s);
}

void setBeforeReadHook(void (*hook)()) { state().beforeRead = hook; }

void runBeforeReadHook() {
  if (auto hook = state().beforeRead) hook();
}

void forgetResizes() { takeResize(state()); }

Key readKey(bool reportResize) {
  auto& s = state();
  runBeforeReadHook();
  runWaitListener();
  const WaitingIdle idle;
  Key key;
  if (s.ended) return key;
  flushOutput();
  if (reportResize) {
    if (waitForInputOrResize(s)) {
      key.kind = KeyKind::resized;
      return key;
    }
  }
  if (!peekByte(s, -1)) {
    s.ended = true;
    return key;
  }
  // The key's bytes come together: one that could go on waits the gap for its next byte.
  for (bool more = true;;) {
    if (auto decoded = decodeKey(std::string_view(s.input).substr(s.inputPos), more)) {
      s.inputPos += decoded->text.size();
      return std::move(*decoded);
    }
    const FdRead read = readMore(s, kSequenceGapMs);
    more = read != FdRead::none && read != FdRead::end;
  }
}

bool interruptPending() { return interruptFlag != 0; }

namespace {

// Takes the first Escape or Ctrl+C out of the unused input (with the rest of a key sent as an
// escape sequence); true if there was one. What stands around it stays.
bool takeCancelKey(ConsoleState& s) {
  constexpr char kCancelKeys[] = {kEscape, kCtrlC};
  const std::size_t at = s.input.find_first_of(std::string_view(kCancelKeys, std::size(kCancelKeys)), s.inputPos);
  if (at == std::string::npos) return false;
  std::string before = s.input.substr(s.inputPos, at - s.inputPos);
  const bool escape = s.input[at] == kEscape;
  s.input.erase(0, at + 1);
  s.inputPos = 0;
  if (escape) dropEscapeSequenceRest(s);
  s.input.insert(s.inputPos, before);
  return true;
}

} // namespace

bool cancelTyped() {
  auto& s = state();
  if (s.cancelAt > 0 && --s.cancelAt == 0) return true;
  if (interruptFlag) {
    clearInterrupt();
    return true;
  }
  if (s.source != InputSource::terminal) return false;
  // What the terminal has now, taken without waiting; a line in the making stays with it until
  // its end (Escape is one), so the look costs nothing until a key completes it.
  while (readMore(s, 0) == FdRead::data) {
  }
  return takeCancelKey(s);
}

void cancelAtLook(std::uint64_t n) { state().cancelAt = n; }

bool cancelLookArmed() { return state().cancelAt > 0; }

void clearInterrupt() {
  interruptFlag = 0;
  clearStaleInterrupt(state());
}

} // namespace cadhost
