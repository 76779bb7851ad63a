#include "cadhost/app/program.h"

#include <algorithm>
#include <cstdio>

#include "cadhost/recovery/autosave.h"
#include "cadhost/app/command_runner.h"
#include "cadhost/app/command_step.h"
#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"
#include "cadhost/io/outside_answers.h"
#include "cadhost/app/options.h"
#include "cadhost/session/session.h"
#include "cadhost/db/database.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/lisp/lisp.h"
#include "cadhost/modules/loader.h"
#include "cadhost/registry/demand_load.h"
#include "cadhost/registry/registry_store.h"
#include "cadhost/view/live_view.h"
#include "cadhost/view/view_command.h"
#include "cadhost/editor/spatial/spatial_index.h"

namespace cadhost {
namespace {

constexpr const char* kCommandPrompt = "Command: ";
constexpr const char* kLispContinuation = "(_> ";

// One message on standard error, as a program that cannot go on reports it.
int fail(const std::string& message, int status) {
  printError("cadhost: " + message + "\n");
  return status;
}

// What an expression typed at the command prompt changes is one step, named by its function.
std::string stepName(std::string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of("( \t"), text.size()));
  return std::string(text.substr(0, text.find_first_of(" \t()\"")));
}

void runLisp(std::string text) {
  CommandStep step(stepName(text));
  while (lisp::evaluateLine(text) == lisp::LineStatus::incomplete) {
    const ReadResult more = readLine(kLispContinuation);
    if (!more.ok()) {
      if (more.status == ReadStatus::cancelled) printCancel();
      return;
    }
    text += '\n';
    text += more.text;
  }
}

// Between commands: what the recovery writer found wrong since the last command.
void reportAutosave() {
  if (Autosave* writer = autosave())
    if (const std::string error = writer->takeError(); !error.empty())
      print((outputMidLine() ? "\n" : "") + std::string("The recovery copy could not be written: ") + error + "\n");
}

// Reads the next command line; while it waits, the recovery writer may take its snapshot.
ReadResult readCommandLine() {
  const std::string prompt = outputMidLine() ? std::string("\n") + kCommandPrompt : kCommandPrompt;
  Autosave* writer = autosave();
  if (!writer) return readLine(prompt);
  const Autosave::Idle idle(*writer, drawing(), session().drawingPath, systemVariables().savetime);
  return readLine(prompt);
}

} // namespace

void commandLoop() {
  Session& s = session();
  while (!s.quitRequested) {
    reportAutosave();
    const ReadResult read = readCommandLine();
    if (read.status == ReadStatus::endOfInput) break;
    registry::newInputLine();
    const registry::RegistryTransaction oneWrite; // what the line changes in the registry
    if (read.status == ReadStatus::cancelled) {
      printCancel();
      continue;
    }
    const std::string_view text = trimBlanks(read.text);
    if (text.empty()) continue;
    if (text.front() == '(') runLisp(std::string(text));
    else runCommand(text);
  }
  s.quitRequested = true;
}

void connectRooms() {
  session().hooks = {runTypedCommand, lisp::forgetModule, lisp::resetForNewDrawing};
}

int runProgram(const std::vector<std::string>& arguments) {
  connectRooms();
  const ParsedOptions parsed = parseProgramOptions(arguments);
  if (!parsed.options) return fail(parsed.error + "\n" + kUsage, 2);
  const ProgramOptions& options = *parsed.options;
  // Each line of the transcript reaches standard output when it ends: a program killed later
  // has still shown everything up to there.
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

  if (options.script) {
    if (!useScriptFile(*options.script)) return fail("cannot read the script " + options.script->string(), 2);
  } else {
    useStandardInput();
  }

  Session& s = session();
  if (options.drawing) {
    // The input was not written for a question here: OPEN offers the copy.
    if (const auto copy = wholeCopyOfInterruptedSave(*options.drawing))
      print("A save of " + options.drawing->string() + " was interrupted; the whole drawing it was saving is in " +
            *copy + ". OPEN " + options.drawing->string() + " offers it.\n");
    // A drawing that cannot be read stops the program before anything could write over it.
    LoadResult loaded = loadOfferingRecovery(*options.drawing);
    if (!loaded.drawing) return fail(loaded.error, 1);
    if (!loaded.notice.empty()) print(loaded.notice + "\n");
    setDrawing(std::move(loaded.drawing));
    s.drawingPath = *options.drawing;
  } else {
    setDrawing(Database::createEmpty());
  }
  // Read on other threads while the first prompt waits: neither the open nor the first pick
  // waits for it (a command typed at once does, where it is not read yet).
  deferSpatialIndex(*s.drawing);
  setIdleListeners([] { readSpatialIndexMeanwhile(drawing()); }, [] { settleSpatialIndex(drawing()); });
  if (options.registry) s.registryPath = *options.registry;
  startRegistry(s.registryPath);

  for (const auto& module : options.modules) {
    const modules::LoadResult result = modules::loadModule(module.string());
    if (!result.message.empty()) print(result.message + "\n");
  }

  s.autosave = std::make_unique<Autosave>();
  s.viewPort = options.viewPort;
  if (options.view) view::startView(options.viewPort);
  commandLoop();
  s.view.reset(); // the server stops before the drawing it shows goes

  // A script whose save or other write failed has not done its job, even where it went on.
  int status = firstFailedWrite().empty() ? 0 : fail(firstFailedWrite(), 1);
  if (options.saveAs) {
    const std::string error = s.drawing->save(*options.saveAs);
    if (!error.empty()) status = fail(error, 1);
    else print("Saved " + options.saveAs->string() + "\n");
  }
  // A normal end: the work is saved or given up on purpose.
  forgetRecoveryCopy(s.drawingPath);
  s.autosave.reset();
  modules::unloadAllModules();
  if (outputMidLine()) print("\n");
  flushOutput();
  return status;
}

} // namespace cadhost
