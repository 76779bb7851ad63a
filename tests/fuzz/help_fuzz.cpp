// Fuzzes the help viewer on any help file: the first line of the input is the topic asked for,
// the rest the file. Every topic the file names is found again by its name, a topic's text ends
// without blank lines, and what the viewer shows is UTF-8 with no line wider than the page
// unless it is a single word.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cadhost/io/code_page.h"
#include "cadhost/help/help_file.h"
#include "tests/fuzz/input_file.h"

namespace {

constexpr std::size_t kPageWidth = 79;

std::string_view trimmed(std::string_view text) {
  const std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string_view::npos) return {};
  return text.substr(a, text.find_last_not_of(" \t") - a + 1);
}

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void checkParsed(const cadhost::help::HelpFile& file) {
  using namespace cadhost::help;
  for (const HelpTopic& topic : file.topics) {
    if (!cadhost::isUtf8(topic.name) || !cadhost::isUtf8(topic.text)) std::abort();
    if (topic.text.empty()) continue;
    if (topic.text.back() != '\n') std::abort();
    const std::size_t lastLine = topic.text.rfind('\n', topic.text.size() - 2);
    const std::string_view last = std::string_view(topic.text).substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    if (trimmed(last.substr(0, last.size() - 1)).empty()) std::abort();
    if (findTopic(file, topic.name) == nullptr) std::abort();
  }
}

void checkPage(const std::string& text) {
  if (!cadhost::isUtf8(text) || text.empty() || text.back() != '\n') std::abort();
  // The first line names the topic and the file; the topic's lines follow.
  std::size_t start = text.find('\n') + 1;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    if (characters(line) > kPageWidth && line.find(' ', indent) != std::string_view::npos) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cadhost::help;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = bytes.find('\n');
  if (lineEnd == std::string_view::npos) return 0;
  const std::string topic(bytes.substr(0, lineEnd));
  const std::string_view body = bytes.substr(lineEnd + 1);
  const HelpFile file = parseHelpFile(body);
  checkParsed(file);

  const auto& path = fuzzinput::writeInput("help.hlp", data + lineEnd + 1, body.size());
  const HelpPage page = helpPage(path.string(), topic, {}, {}, path.parent_path());
  // "*" asks for the list of topics.
  const bool list = trimmed(topic) == "*";
  if (page.found != (list || findTopic(file, topic) != nullptr)) std::abort();
  if (page.found && !list) checkPage(page.text);
  return 0;
}
