/*
 * Shows help text one screen at a time, or writes it out whole when input does not come from a
 * terminal. showHelpPage decides between the two; leafThrough paints a screen, waits for one key
 * and moves by a page as moveFor translates that key. The lines are views into the caller's
 * string, which therefore has to stay unchanged until showHelpPage returns.
 */
#include "cadhost/help/help_viewer.h"

#include "cadhost/io/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace cadhost::help {
namespace {

constexpr int kRowsWithoutSize = 24; // a terminal that does not tell its size

int terminalRows() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) return kRowsWithoutSize;
  return size.ws_row;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

enum class Move { next, back, close };

Move moveFor(const Key& key) {
  switch (key.kind) {
  case KeyKind::enter:
  case KeyKind::space:
  case KeyKind::down: return Move::next;
  case KeyKind::up: return Move::back;
  case KeyKind::character:
    if (key.text == "b" || key.text == "B") return Move::back;
    return key.text == "q" || key.text == "Q" ? Move::close : Move::next;
  case KeyKind::other:
    if (key.text == "\x1b[5~") return Move::back; // Page Up
    return Move::next;                             // Page Down and the rest
  default: return Move::close; // Escape, Ctrl+C, the end of input
  }
}

void leafThrough(const std::vector<std::string_view>& lines) {
  const int count = static_cast<int>(lines.size());
  for (int top = 0;;) {
    const int page = std::max(1, terminalRows() - 2); // a row for the key line, one for the cursor
    // Going back past the start makes top negative, which this brings to 0. With 24 rows a page
    // has 22 lines, so 50 lines show as 1-22, 23-44 and 45-50.
    top = std::clamp(top, 0, std::max(0, count - 1));
    const int end = std::min(count, top + page);
    printControl("\x1b[H\x1b[2J");
    std::string screen;
    for (int i = top; i < end; ++i) screen += std::string(lines[static_cast<std::size_t>(i)]) + "\n";
    const bool last = end >= count;
    screen += "-- Help, lines " + std::to_string(top + 1) + "-" + std::to_string(end) + " of " +
              std::to_string(count) + (last ? ": Enter, Esc or q = back" : ": Space, Enter = next page") +
              (top > 0 ? ", b = previous page" : "") + (last ? "" : ", Esc or q = back") + " --";
    print(screen);
    flushOutput();
    Key key;
    {
      // Raw mode lasts for the key only; the newline below is printed with the terminal's earlier
      // settings back in force.
      RawTerminal raw;
      key = readKey();
    }
    print("\n");
    const Move move = moveFor(key);
    if (move == Move::close || (move == Move::next && last)) return;
    top += move == Move::next ? page : -page;
  }
}

} // namespace

void showHelpPage(const std::string& text) {
  if (outputMidLine()) print("\n");
  // On a stream, waiting for keys would use up bytes meant for later prompts.
  if (inputSource() != InputSource::terminal) {
    print(text);
    return;
  }
  leafThrough(linesOf(text));
}

} // namespace cadhost::help
