// AutoLISP on any input: the reader never crashes, and what it reads prints to a text that
// reads back to the same print; then the text is evaluated on a small drawing, with two
// functions of a module defined, and the bytes after the first NUL as the answers to the
// prompts the evaluation asks (ssget). Nothing here writes a file or starts a process; the
// fault test hook is kept out. Evaluation leaves no selection set alive once AutoLISP is reset.
#include "cadhost/io/console.h"
#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/object_selection.h"
#include "cadhost/editor/selection_sets.h"
#include "cadhost/lisp/lisp.h"
#include "cadhost/lisp/printer.h"
#include "cadhost/lisp/reader.h"
#include "host/arx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace cadhost;

void checkReadAndPrint(const std::string& text) {
  using namespace cadhost::lisp;
  const ReadOutcome first = readExpressions(text);
  if (first.status != ReadOutcome::ok) return;
  std::string printedForm;
  for (const Value& expression : first.expressions) printedForm += printed(expression, true) + "\n";
  if (printedForm.size() > kMaxInputSize) return;
  const ReadOutcome second = readExpressions(printedForm);
  if (second.status != ReadOutcome::ok) std::abort();
  std::string again;
  for (const Value& expression : second.expressions) again += printed(expression, true) + "\n";
  if (again != printedForm) std::abort();
}

// A module function that hands its arguments back: the first one, or how many there were.
int echo() {
  const EntityList* args = acedGetArgs();
  if (args == nullptr) return acedRetNil();
  int count = 0;
  for (const EntityList* a = args; a != nullptr; a = a->rbnext) ++count;
  switch (args->restype) {
  case RTSTR: return acedRetStr(args->resval.rstring);
  case RTREAL: return acedRetReal(args->resval.rreal);
  case RTSHORT: return acedRetInt(args->resval.rint);
  case RTLONG: return acedRetInt(args->resval.rlong);
  case RTT: return acedRetT();
  default: return acedRetInt(count);
  }
}

// A module function that takes itself away while it runs.
int gone() {
  acedUndef("fz-gone", 2);
  return acedRetVoid();
}

void defineModuleFunctions() {
  acedDefun("fz-echo", 1);
  acedRegFunc(echo, 1);
  acedDefun("fz-gone", 2);
  acedRegFunc(gone, 2);
}

// Entities of the kinds whose data AutoLISP converts: texts (one beyond ASCII), reals, integers,
// points and repeated points.
std::unique_ptr<Database> smallDrawing() {
  auto db = Database::createEmpty();
  const std::vector<std::vector<Field>> entities = {
      {{0, std::string("LINE")}, {8, std::string("0")}, {10, Vector3{0, 0, 0}}, {11, Vector3{10, 0, 0}}},
      {{0, std::string("LINE")}, {62, std::int64_t{3}}, {10, Vector3{0, 5, 0}}, {11, Vector3{10, 5, 1.5}}},
      {{0, std::string("CIRCLE")}, {10, Vector3{3, 3, 0}}, {40, 2.5}},
      {{0, std::string("TEXT")}, {10, Vector3{1, 1, 0}}, {40, 0.5}, {1, std::string("Gr\xC3\xBC\xC3\x9F" "e 1\\2")}},
      {{0, std::string("LWPOLYLINE")}, {90, std::int64_t{3}}, {70, std::int64_t{1}}, {10, Vector3{0, 0, 0}},
       {10, Vector3{1, 1, 0}}, {10, Vector3{2, 0, 0}}},
  };
  for (const auto& fields : entities)
    if (!db->makeEntity(fields)) std::abort(); // the drawing every run starts from is whole
  return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr; // the transcript is not wanted here
  (void)quiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::string text(bytes.substr(0, split));
  checkReadAndPrint(text);
  // The fault test hook makes faults on purpose; it is no input of users.
  if (upperAscii(text).find("ARM-FAULT") != std::string::npos) return 0;

  Session& s = session();
  s.drawing = smallDrawing();
  setCurrentDatabase(s.drawing.get());
  s.quitRequested = false;
  useScriptText(split == std::string_view::npos ? std::string() : std::string(bytes.substr(split + 1)));
  const std::size_t setsBefore = selectionSets().liveCount();
  lisp::resetForNewDrawing();
  defineModuleFunctions();
  (void)lisp::evaluateLine(latin1ToUtf8(text));
  lisp::resetForNewDrawing();
  if (selectionSets().liveCount() != setsBefore) std::abort();
  return 0;
}
