// Fuzzes the reading of user input: points, handles, command words, selection words and the
// Latin-1 conversions, then runs the same input as a script through the command loop on a small
// drawing: commands, their prompts, transparent commands and AutoLISP at any prompt (commands
// that write files or load modules are left out).
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cadhost/io/console.h"
#include "cadhost/app/program.h"
#include "cadhost/session/session.h"
#include "cadhost/db/current.h"
#include "cadhost/db/database.h"
#include "cadhost/editor/input/input_parser.h"

namespace {

std::string shortest(double v) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

void checkLine(std::string_view line) {
  using namespace cadhost;
  if (const auto point = parsePoint(line)) {
    if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z)) std::abort();
    // What was read writes back to a text that reads back to the same point.
    const auto again = parsePoint(shortest(point->x) + "," + shortest(point->y) + "," + shortest(point->z));
    if (!again || !(*again == *point)) std::abort();
  }
  if (const auto handle = parseHandleInput(line)) {
    if (handle->empty() || handle->size() > 16) std::abort();
    if (parseHandleInput("#" + *handle) != handle) std::abort();
  }
  if (const auto word = parseCommandWord(line)) {
    if (word->name.empty() || word->name.find(' ') != std::string::npos) std::abort();
  }
  const auto selection = parseSelectionInput(line);
  if (selection.hasCorners && selection.kind != SelectionInput::window &&
      selection.kind != SelectionInput::crossing)
    std::abort();
  // Every Latin-1 text survives the trip to UTF-8 and back.
  const std::string latin1(line);
  if (utf8ToLatin1(latin1ToUtf8(latin1)) != latin1) std::abort();
  (void)utf8ToLatin1(line);
}

// Lines that would write files, load code or leave the fuzzer's working folder are dropped, and
// so is the fault test hook, which faults on purpose.
bool harmless(std::string_view line) {
  // The host drops control characters from what is typed, so "PL^AOT" is PLOT.
  std::string shown(line);
  std::erase_if(shown, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  const std::string upper = cadhost::upperAscii(shown);
  for (const char* word : {"SAVE", "ARX", "PLOT", "IMAGE", "QUIT", "ARM-FAULT"})
    if (upper.find(word) != std::string::npos) return false;
  return true;
}

// The drawing every run starts from: a few lines, drawn by the script itself.
constexpr const char* kSetUp = "line\n0,0\n10,0\n10,10\n\nline\n-5,-5\n20,3\n\n";

void runScript(const std::string& script) {
  using namespace cadhost;
  connectRooms();
  Session& s = session();
  s.drawing = Database::createEmpty();
  setCurrentDatabase(s.drawing.get());
  s.quitRequested = false;
  useScriptText(std::string(kSetUp) + script);
  commandLoop();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr; // the transcript is not wanted here
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string script;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    checkLine(line);
    if (harmless(line)) {
      script += line;
      script += '\n';
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  runScript(script);
  return 0;
}
