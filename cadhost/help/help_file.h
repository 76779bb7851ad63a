// The help viewer's file format and lookup.
//
// A help file (for example "tarvelin.hlp") is text, UTF-8 or Latin-1 (a file that is not valid
// UTF-8 is read as Latin-1), lines ending in LF or CR LF:
//
//   # Lines starting with '#' before the first topic are comments.
//   == INHALT
//   The text of the topic, shown as it stands.
//   == tarv-shear
//   ...
//
// A line starting with "== " starts a topic and names it; such lines right after it give the
// same topic more names (a command and its synonym). The topic's text is every line up to the
// next such line, without the blank lines at its end. Topic names are compared without
// regard to case. The first topic is the one shown when no topic is asked for; the topic "*"
// shows the list of topics.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cadhost::help {

struct HelpTopic {
  std::string name;                 // UTF-8
  std::string text;                 // UTF-8, lines ending in '\n'
  std::vector<std::string> aliases; // its other names, UTF-8
};

struct HelpFile {
  std::vector<HelpTopic> topics; // in file order
};

HelpFile parseHelpFile(std::string_view bytes);

// The topic of that name or alias (case-insensitive), the first topic for an empty name, or null.
const HelpTopic* findTopic(const HelpFile& file, std::string_view name);

// Where a help file is found: a name with a folder is taken as it is; a bare name is looked
// for beside each loaded module, then in the drawing's folder, then in the current folder.
std::optional<std::filesystem::path> locateHelpFile(
    std::string_view name, const std::vector<std::filesystem::path>& moduleFolders,
    const std::filesystem::path& drawingFolder, const std::filesystem::path& currentFolder);

// What the help viewer shows for a topic (UTF-8), and whether the topic was there.
struct HelpPage {
  bool found = false;
  std::string text;
};
HelpPage helpPage(std::string_view fileName, std::string_view topic,
                  const std::vector<std::filesystem::path>& moduleFolders,
                  const std::filesystem::path& drawingFolder,
                  const std::filesystem::path& currentFolder);

} // namespace cadhost::help
