// OPEN and NEW: the session's one drawing is replaced by a drawing read from a file or by a new
// empty one. Every loaded module then hears of the new drawing (message 3) and AutoLISP starts
// afresh for it.
#include <memory>
#include <optional>
#include <string>

#include "cadhost/recovery/autosave.h"
#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/db/database.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/input/object_selection.h"
#include "cadhost/editor/temporary_graphics.h"
#include "cadhost/modules/doc_manager.h"
#include "cadhost/modules/loader.h"
#include "cadhost/editor/spatial/spatial_index.h"
#include "host/arx.h"

namespace cadhost {
namespace {

constexpr const char* kFilePrompt = "Drawing to open: ";
constexpr const char* kDiscardPrompt = "The drawing has unsaved changes. Discard them? [j/n] <n>: ";
constexpr const char* kKept = "The drawing stays open.\n";

// A command, a dialog or a pick in progress holds names of the current drawing, and a module
// in its command context has document activation disabled: the drawing must not change under them.
bool mayReplaceDrawing(const char* command) {
  if (session().commandNames.size() <= 1 && modules::activationDisableCount() == 0) return true;
  print(std::string(command) + " cannot change the drawing while another command is running.\n");
  return false;
}

// True if nothing unsaved would be lost, or the user agrees to lose it.
bool mayDiscardChanges() {
  if (!drawing().modified()) return true;
  const auto discard = askYesNo(kDiscardPrompt);
  if (discard && !*discard) print(kKept);
  return discard.value_or(false);
}

void replaceDrawing(std::unique_ptr<Database> next, std::filesystem::path path) {
  Session& s = session();
  // The old drawing is left as a QUIT leaves it; a copy of the one opened stays.
  if (s.drawingPath != path) forgetRecoveryCopy(s.drawingPath);
  // What points into the old drawing goes with it.
  rememberSelection({});
  clearTemporaryVectors();
  deferSpatialIndex(*next); // read while the next prompt waits, so that the first pick is as quick as the next
  setDrawing(std::move(next));
  s.drawingPath = std::move(path);
  modules::drawingOpened();
}

} // namespace

void openCommand() {
  if (!mayReplaceDrawing("OPEN") || !mayDiscardChanges()) return;
  const TextAnswer answer = askText(kFilePrompt, true);
  if (answer.status != RTNORM) return;
  const std::string name(trimBlanks(answer.text));
  if (name.empty()) {
    print("No file name given; nothing was opened.\n");
    return;
  }
  const std::optional<std::string> interrupted = wholeCopyOfInterruptedSave(name);
  const bool takeCopy =
      interrupted && askYesNo("A save of " + name + " was interrupted; the whole drawing it was saving is in " +
                              *interrupted + ". Open that instead? [Yes/No] <No>: ")
                         .value_or(false);
  LoadResult loaded = takeCopy ? Database::load(*interrupted) : loadOfferingRecovery(name);
  if (loaded.drawing && takeCopy) loaded.drawing->markModified(); // it belongs in the file: SAVE puts it there
  if (!loaded.drawing) {
    print("Cannot open the drawing: " + loaded.error + "\n" + kKept);
    return;
  }
  if (!loaded.notice.empty()) print(loaded.notice + "\n");
  replaceDrawing(std::move(loaded.drawing), name);
  print("Opened " + name + "\n");
}

void newCommand() {
  if (!mayReplaceDrawing("NEW") || !mayDiscardChanges()) return;
  replaceDrawing(Database::createEmpty(), {});
  print("New drawing.\n");
}

} // namespace cadhost
