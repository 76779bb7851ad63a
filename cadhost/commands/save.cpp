// SAVE and SAVEAS: write the drawing as DXF, atomically; a failed save leaves the old file whole.
#include <filesystem>

#include "cadhost/recovery/autosave.h"
#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/db/database.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "host/arx.h"

namespace cadhost {
namespace {

// At a terminal, a write-protected file is replaced only if the user says so; elsewhere the
// save refuses it.
bool replaceWriteProtected(const std::filesystem::path& file) {
  if (inputSource() != InputSource::terminal) return false;
  const SaveTarget target = findSaveTarget(file, false);
  if (!target.old || !S_ISREG(target.old->st_mode) || !writeProtected(*target.old, target.file)) return false;
  return askYesNo(file.string() + " is write-protected. Replace it? [j/n] <n>: ").value_or(false);
}

bool saveTo(const std::filesystem::path& file) {
  const std::filesystem::path before = session().drawingPath;
  const std::string error = drawing().save(file, replaceWriteProtected(file));
  if (!error.empty()) {
    print("Cannot save the drawing: " + error + "\n");
    noteFailedWrite(error);
    return false;
  }
  print("Saved " + file.string() + "\n");
  // The work is in the file now: what was kept for a crash goes (of the old name too after SAVEAS).
  forgetRecoveryCopy(file);
  if (before != file) forgetRecoveryCopy(before);
  return true;
}

// SAVEAS over another drawing replaces it only if the user says so, at a terminal or in the
// script's next line. The drawing's own file, a new name and what the save refuses or asks
// about itself (a write-protected file) need no question.
bool mayReplaceOther(const std::filesystem::path& file, const std::filesystem::path& current) {
  const SaveTarget target = findSaveTarget(file, false);
  if (!target.old || !target.problem.empty() || !S_ISREG(target.old->st_mode)) return true;
  std::error_code error;
  if (!current.empty() && std::filesystem::equivalent(file, current, error)) return true;
  if (askYesNo(file.string() + " already exists. Replace it? [Yes/No] <No>: ").value_or(false)) return true;
  print("The drawing was not saved.\n");
  return false;
}

} // namespace

void saveAsCommand() {
  Session& s = session();
  const std::string current = s.drawingPath.string();
  const std::string prompt = current.empty() ? "File name: " : "File name <" + current + ">: ";
  const TextAnswer answer = askText(prompt, true);
  if (answer.status != RTNORM) return;
  std::string name(trimBlanks(answer.text));
  if (name.empty()) name = current;
  if (name.empty()) {
    print("No file name given; the drawing was not saved.\n");
    return;
  }
  if (!mayReplaceOther(name, s.drawingPath)) return;
  if (saveTo(name)) s.drawingPath = name;
}

void saveCommand() {
  if (session().drawingPath.empty()) {
    saveAsCommand();
    return;
  }
  saveTo(session().drawingPath);
}

void quitCommand() { session().quitRequested = true; }

} // namespace cadhost
