// The transcript on standard output and the input from the terminal, a stream or a script.
#include "cadhost/app/console.h"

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

extern "C" void onInterrupt(int) { interruptFlag = 1; }

struct ConsoleState {
  InputSource source = InputSource::stream;
  std::string script;        // whole script text in script mode
  std::size_t scriptPos = 0; // next unread byte of it
  bool ended = false;
  bool midLine = false;
  bool echo = true;          // echo input after the prompt
  int rawDepth = 0;
  std::optional<termios> savedTerminal;
  void (*beforeRead)() = nullptr;
};

ConsoleState& state() {
  static ConsoleState s;
  return s;
}

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0; // no SA_RESTART: a blocked read returns with EINTR
  sigaction(SIGINT, &action, nullptr);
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

enum class FdRead { line, interrupted, end };

// Reads up to a newline from file descriptor 0; a SIGINT on a terminal interrupts it. On a
// terminal a carriage return ends the line too: Enter typed ahead while a dialog held the
// terminal in raw mode arrives untranslated.
FdRead readFdLine(std::string& line, bool carriageReturnEnds) {
  line.clear();
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) {
      if (c == '\n' || (c == '\r' && carriageReturnEnds)) break;
      line.push_back(c);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      if (interruptFlag) return FdRead::interrupted;
      continue;
    }
    if (line.empty()) return FdRead::end;
    break; // a last line without a newline
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return FdRead::line;
}

void writeRaw(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  state().midLine = text.back() != '\n';
}

bool isCancelText(std::string_view line) { return line == "^C" || line == "\x03"; }

} // namespace

void useStandardInput() {
  auto& s = state();
  s.source = isatty(0) ? InputSource::terminal : InputSource::stream;
  // A terminal echoes what is typed; anything else is echoed into the transcript.
  s.echo = !(s.source == InputSource::terminal && isatty(1));
  if (s.source == InputSource::terminal) installInterruptHandler();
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

void printLatin1(std::string_view latin1) { writeRaw(latin1ToUtf8(latin1)); }

void flushOutput() { std::fflush(stdout); }

bool outputMidLine() { return state().midLine; }

ReadResult readLine(std::string_view prompt) {
  auto& s = state();
  runBeforeReadHook();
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
    clearInterrupt();
    switch (readFdLine(line, s.source == InputSource::terminal)) {
    case FdRead::line: break;
    case FdRead::interrupted: interrupted = true; break;
    case FdRead::end: s.ended = true; break;
    }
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
  if (s.echo) {
    writeRaw(line);
    writeRaw("\n");
  } else {
    s.midLine = false; // the terminal's own echo ended the line
  }
  result.status = isCancelText(line) ? ReadStatus::cancelled : ReadStatus::line;
  if (result.status == ReadStatus::line) result.text = std::move(line);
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

namespace {

// One byte, waiting at most timeoutMs (negative: without limit).
std::optional<unsigned char> readByte(int timeoutMs) {
  for (;;) {
    pollfd fd{0, POLLIN, 0};
    const int ready = ::poll(&fd, 1, timeoutMs);
    if (ready == 0) return std::nullopt;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    unsigned char c = 0;
    const ssize_t n = ::read(0, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

} // namespace

Key readKey() {
  auto& s = state();
  runBeforeReadHook();
  Key key;
  if (s.ended) return key;
  flushOutput();
  const auto first = readByte(-1);
  if (!first) {
    s.ended = true;
    return key;
  }
  const unsigned char c = *first;
  key.text.assign(1, static_cast<char>(c));
  switch (c) {
  case '\r': case '\n': key.kind = KeyKind::enter; return key;
  case '\t': key.kind = KeyKind::tab; return key;
  case ' ': key.kind = KeyKind::space; return key;
  case 0x7F: case 0x08: key.kind = KeyKind::backspace; return key;
  case 0x03: key.kind = KeyKind::cancel; return key;
  default: break;
  }
  if (c == 0x1B) {
    const auto second = readByte(50); // a lone Escape has nothing right behind it
    if (!second) {
      key.kind = KeyKind::escape;
      return key;
    }
    key.text.push_back(static_cast<char>(*second));
    key.kind = KeyKind::other;
    if (*second != '[' && *second != 'O') return key;
    for (;;) {
      const auto next = readByte(50);
      if (!next) return key;
      key.text.push_back(static_cast<char>(*next));
      if (*next >= 0x40 && *next <= 0x7E) break;
    }
    const char last = key.text.back();
    if (key.text.size() == 3) {
      if (last == 'A') key.kind = KeyKind::up;
      else if (last == 'B') key.kind = KeyKind::down;
      else if (last == 'C') key.kind = KeyKind::right;
      else if (last == 'D') key.kind = KeyKind::left;
    }
    return key;
  }
  if (c < 0x20) {
    key.kind = KeyKind::other;
    return key;
  }
  key.kind = KeyKind::character;
  const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = readByte(50);
    if (!next) break;
    key.text.push_back(static_cast<char>(*next));
  }
  return key;
}

bool interruptPending() { return interruptFlag != 0; }

void clearInterrupt() { interruptFlag = 0; }

} // namespace cadhost
