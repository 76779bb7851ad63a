#include "cadhost/dialogs/text_fit.h"

#include <algorithm>

namespace cadhost::dialogs {
namespace {

constexpr char kCut = '~';
constexpr std::string_view kMiddleCut = "...";
constexpr int kShortestPathPart = 4; // cells a shortened path keeps at least, besides the dots

bool digit(char c) { return c >= '0' && c <= '9'; }

// Where a path starts in text, or npos: at the word that holds the first '/' or '\\'.
std::size_t pathStart(const std::string& text) {
  const std::size_t separator = text.find_first_of("/\\");
  if (separator == std::string::npos) return separator;
  const std::size_t blank = text.rfind(' ', separator);
  return blank == std::string::npos ? 0 : blank + 1;
}

bool holdsDigit(std::string_view word) { return std::any_of(word.begin(), word.end(), digit); }

std::string trimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string dropWords(const std::string& text, int cells) {
  // The longest run of whole words that leaves a cell for the mark.
  std::string kept;
  for (std::size_t end = text.find(' '); end != std::string::npos && static_cast<int>(end) < cells;
       end = text.find(' ', end + 1))
    kept = trimRight(text.substr(0, end));
  // A label whose value is gone goes with it.
  if (!kept.empty() && kept.back() == ':') {
    const std::size_t blank = kept.rfind(' ');
    kept = blank == std::string::npos ? std::string() : trimRight(kept.substr(0, blank));
  }
  if (!kept.empty()) return kept + kCut;
  const std::string first = text.substr(0, std::min(text.find(' '), text.size()));
  if (holdsDigit(first)) return std::string(static_cast<std::size_t>(cells), '#');
  return text.substr(0, static_cast<std::size_t>(cells - 1)) + kCut;
}

} // namespace

std::string fitText(const std::string& text, int cells) {
  if (cells <= 0) return {};
  if (static_cast<int>(text.size()) <= cells) return text;
  if (const std::size_t start = pathStart(text); start != std::string::npos) {
    const int room = cells - static_cast<int>(start) - static_cast<int>(kMiddleCut.size());
    if (room >= kShortestPathPart) {
      const std::string path = text.substr(start);
      const std::size_t head = static_cast<std::size_t>(room) / 3; // the file name is worth more
      const std::size_t tail = static_cast<std::size_t>(room) - head;
      return text.substr(0, start) + path.substr(0, head) + std::string(kMiddleCut) +
             path.substr(path.size() - tail);
    }
  }
  if (cells == 1) return std::string(1, kCut);
  return dropWords(text, cells);
}

} // namespace cadhost::dialogs
