// acedHelp: the host's help viewer, showing a topic of a help file in the transcript.
#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/help/help_file.h"
#include "cadhost/help/help_viewer.h"
#include "cadhost/modules/loader.h"
#include "host/arx.h"

#include <filesystem>
#include <system_error>

extern "C" int acedHelp(const char* file, const char* topic, int) {
  using namespace cadhost;
  namespace fs = std::filesystem;
  std::vector<fs::path> moduleFolders;
  for (const auto& module : modules::loadedModules()) moduleFolders.push_back(module.path.parent_path());
  std::error_code ec;
  const fs::path drawingPath = session().drawingPath;
  // absolute() comes first because a drawing path that is a bare file name has no parent folder of
  // its own. With no drawing path the folder stays empty, and helpPage leaves it out of the
  // search.
  const fs::path drawingFolder = drawingPath.empty() ? fs::path() : fs::absolute(drawingPath, ec).parent_path();
  const help::HelpPage page = help::helpPage(latin1ToUtf8(file ? file : ""), latin1ToUtf8(topic ? topic : ""),
                                             moduleFolders, drawingFolder, fs::current_path(ec));
  if (page.found) {
    help::showHelpPage(page.text);
  } else {
    // showHelpPage ends an unfinished output line itself; this message is printed directly, so the
    // line is ended here.
    if (outputMidLine()) print("\n");
    print(page.text);
  }
  return page.found ? RTNORM : RTERROR;
}
