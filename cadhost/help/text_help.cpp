/*
 * Shows the text help that lies next to a compiled help file in its place. textHelpBeside searches
 * the folder, helpPage turns the file it finds into a page, and showHelpPage displays that page.
 * showTextHelpFor returns true only after a page was shown, and otherwise prints why there is
 * none.
 */
#include "cadhost/help/text_help.h"

#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/help/help_file.h"
#include "cadhost/help/help_viewer.h"

#include <system_error>

namespace cadhost::help {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

} // namespace

bool isCompiledHelp(std::string_view path) {
  return path.size() >= 4 && lower(std::string(path.substr(path.size() - 4))) == ".chm";
}

std::optional<fs::path> textHelpBeside(const fs::path& compiledHelp) {
  const std::string wanted = lower(compiledHelp.stem().string() + ".hlp");
  std::error_code ec;
  const fs::path folder = compiledHelp.has_parent_path() ? compiledHelp.parent_path() : fs::path(".");
  // The folder is listed, not probed for one name, because the stored name may be in any case. A
  // folder that cannot be opened ends the loop at once and gives nullopt.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (lower(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path();
  return std::nullopt;
}

bool showTextHelpFor(const std::string& compiledHelp) {
  const auto text = textHelpBeside(compiledHelp);
  if (!text) {
    print("There is no text help beside it to show instead.\n");
    return false;
  }
  const auto& running = session().commandNames;
  const std::string command = running.empty() ? std::string() : running.back();
  std::error_code ec;
  // The path found has a folder part, so helpPage takes it as given and needs no folders to
  // search.
  HelpPage page = helpPage(text->string(), command, {}, {}, fs::current_path(ec));
  if (!page.found) page = helpPage(text->string(), {}, {}, {}, fs::current_path(ec));
  if (!page.found) {
    print(page.text);
    return false;
  }
  print("Showing its text help instead.\n");
  showHelpPage(page.text);
  return true;
}

} // namespace cadhost::help
