/*
 * Finds a help file, splits it into topics and builds the text that the viewer shows. helpPage
 * drives the rest: locateHelpFile picks the path, parseHelpFile turns the bytes into topics, and
 * findTopic chooses the one whose text wrapped() fits to the page width. Nothing is kept between
 * calls, so the file is read and parsed anew each time. A failure comes back as a page whose found
 * is false and whose text is a message ready to print.
 */
#include "cadhost/help/help_file.h"

#include "cadhost/io/console.h"
#include "cadhost/io/code_page.h"

#include <algorithm>

#include <fstream>
#include <iterator>
#include <system_error>

namespace cadhost::help {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTopicMark = "== ";
constexpr std::string_view kTopicList = "*";

std::string trim(std::string_view text) {
  std::size_t a = 0, b = text.size();
  while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
  while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
  return std::string(text.substr(a, b - a));
}

// Folds A to Z only, which never changes the length, so the sizes can be compared first. Other
// letters must match byte for byte: "Ä" and "ä" are different names here.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Expects each line to end in '\n', as parseHelpFile builds them. With "a\n\n", end is 2 and the
// newline before it is at 1, so lineStart is 2 and the empty last line is cut; the next round
// finds "a" and stops.
void dropTrailingBlankLines(std::string& text) {
  while (!text.empty()) {
    const std::size_t end = text.size() - 1; // the last line's '\n'
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t lineStart = start == std::string::npos || end == 0 ? 0 : start + 1;
    if (trim(std::string_view(text).substr(lineStart, end - lineStart)).empty()) text.erase(lineStart);
    else break;
  }
}

} // namespace

HelpFile parseHelpFile(std::string_view bytes) {
  const std::string text = anyTextToUtf8(bytes);
  HelpFile file;
  bool previousNamedTopic = false; // the line before was a topic line
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (line.substr(0, kTopicMark.size()) == kTopicMark) {
      std::string name = trim(line.substr(kTopicMark.size()));
      // Topic lines in a row share one topic: "== A", "== B" and then text give topic A with the
      // alias B. A blank line between them already counts as text of A, so B then starts a topic
      // of its own.
      if (!file.topics.empty() && file.topics.back().text.empty() && previousNamedTopic)
        file.topics.back().aliases.push_back(std::move(name));
      else
        file.topics.push_back({std::move(name), {}, {}});
      previousNamedTopic = true;
      continue;
    }
    previousNamedTopic = false;
    if (file.topics.empty()) continue; // comments and blank lines before the first topic
    file.topics.back().text += std::string(line) + "\n";
  }
  for (auto& topic : file.topics) dropTrailingBlankLines(topic.text);
  return file;
}

// The result points into file.topics, so it must not outlive file. Of two topics with the same
// name, the first in the file is found.
const HelpTopic* findTopic(const HelpFile& file, std::string_view name) {
  const std::string wanted = trim(name);
  if (wanted.empty()) return file.topics.empty() ? nullptr : &file.topics.front();
  for (const auto& topic : file.topics) {
    if (sameName(topic.name, wanted)) return &topic;
    for (const auto& alias : topic.aliases)
      if (sameName(alias, wanted)) return &topic;
  }
  return nullptr;
}

std::optional<fs::path> locateHelpFile(std::string_view name, const std::vector<fs::path>& moduleFolders,
                                       const fs::path& drawingFolder, const fs::path& currentFolder) {
  std::error_code ec;
  const fs::path given{std::string(name)};
  if (given.empty()) return std::nullopt;
  if (given.has_parent_path() || given.is_absolute()) {
    if (fs::is_regular_file(given, ec)) return given;
    return std::nullopt;
  }
  std::vector<fs::path> folders = moduleFolders;
  if (!drawingFolder.empty()) folders.push_back(drawingFolder);
  folders.push_back(currentFolder);
  // The first folder with a regular file of that name wins. Passing ec makes a missing or
  // unreadable folder count as a miss instead of throwing, so the search goes on.
  for (const auto& folder : folders) {
    const fs::path candidate = folder / given;
    if (fs::is_regular_file(candidate, ec)) return candidate;
  }
  return std::nullopt;
}

namespace {

constexpr std::size_t kPageWidth = 79; // characters a shown line may have

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once.
std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// A topic's lines as shown: a line longer than the page is broken at blanks, its continuation
// lines indented as the line was; a word longer than the page stays whole.
std::string wrapped(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (characters(line) <= kPageWidth) {
      out += std::string(line) + "\n";
      continue;
    }
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    std::string current(line.substr(0, indent));
    bool empty = true;
    std::size_t i = indent;
    while (i < line.size()) {
      const std::size_t space = std::min(line.find(' ', i), line.size());
      const std::string_view word = line.substr(i, space - i);
      i = space + 1;
      // Two blanks in a row give an empty word. Skipping it leaves single blanks between the words
      // of a broken line, while lines that fit keep their spacing.
      if (word.empty()) continue;
      // The 1 is the blank that joins the word: after 70 characters a word of 8 makes 79 and fits,
      // one of 9 starts a new line. While empty is true the test is skipped, so an overlong word
      // does not leave a line of bare indentation before it.
      if (!empty && characters(current) + 1 + characters(word) > kPageWidth) {
        out += current + "\n";
        current.assign(indent, ' ');
        empty = true;
      }
      current += std::string(empty ? "" : " ") + std::string(word);
      empty = false;
    }
    out += current + "\n";
  }
  return out;
}

} // namespace

HelpPage helpPage(std::string_view fileName, std::string_view topic, const std::vector<fs::path>& moduleFolders,
                  const fs::path& drawingFolder, const fs::path& currentFolder) {
  HelpPage page;
  const auto path = locateHelpFile(fileName, moduleFolders, drawingFolder, currentFolder);
  if (!path) {
    std::string folders;
    if (fs::path(std::string(fileName)).has_parent_path()) {
      folders = " (a name with a folder is looked for there only)";
    } else {
      // Repeats the search order of locateHelpFile for the message, so a change to one has to be
      // made in both. A folder that several modules share is named once.
      std::vector<fs::path> all = moduleFolders;
      if (!drawingFolder.empty()) all.push_back(drawingFolder);
      all.push_back(currentFolder);
      std::vector<fs::path> shown;
      for (const auto& f : all)
        if (std::find(shown.begin(), shown.end(), f) == shown.end()) shown.push_back(f);
      for (const auto& f : shown) folders += (folders.empty() ? " (looked in " : ", ") + f.string();
      folders += ": beside the loaded modules, in the drawing's folder and in the current folder)";
    }
    page.text = "Help: the help file \"" + std::string(fileName) + "\" was not found" + folders + ".\n";
    return page;
  }
  std::ifstream in(*path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // A failed open sets failbit without eofbit, which is what this test catches.
  if (!in.good() && !in.eof()) {
    page.text = "Help: the help file " + path->string() + " cannot be read.\n";
    return page;
  }
  const HelpFile file = parseHelpFile(bytes);
  // Tested before findTopic, so "*" gives the list even if a topic has that name.
  if (trim(topic) == kTopicList) {
    page.found = true;
    page.text = "Help: topics of " + path->string() + "\n";
    for (const auto& t : file.topics) {
      page.text += "  " + t.name;
      for (const auto& alias : t.aliases) page.text += ", " + alias;
      page.text += "\n";
    }
    return page;
  }
  const HelpTopic* found = findTopic(file, topic);
  if (found == nullptr) {
    page.text = "Help: " + path->string() + " has no topic \"" + std::string(topic) + "\".\n";
    return page;
  }
  page.found = true;
  page.text = "Help: " + found->name + " (" + path->string() + ")\n" + wrapped(found->text);
  return page;
}

} // namespace cadhost::help
