// ShellExecuteA: opens a document or a web address with the desktop's opener.
#include "cadhost/io/console.h"
#include "cadhost/io/code_page.h"
#include "cadhost/help/text_help.h"
#include "cadhost/shell/opener.h"
#include "cadhost/shell/shell_execute.h"
#include "platform/windows.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Results as the shell gives them: above 32 is success.
constexpr std::uintptr_t kOpened = 42;
constexpr std::uintptr_t kFileNotFound = 2;   // SE_ERR_FNF
constexpr std::uintptr_t kNoAssociation = 31; // SE_ERR_NOASSOC

HINSTANCE result(std::uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// The name for the file system: Latin-1 from the module, unless it already is UTF-8 (a path
// handed back as the file system gave it).
std::string fileSystemName(std::string_view text) {
  return cadhost::anyTextToUtf8(text);
}

void say(const std::string& utf8) {
  if (cadhost::outputMidLine()) cadhost::print("\n");
  cadhost::print(utf8 + "\n");
}

// The first line the opener printed, shown as part of cadhost's own message.
std::string firstLine(const std::string& output) {
  std::string line = cadhost::anyTextToUtf8(output.substr(0, output.find('\n')));
  constexpr std::size_t kLongest = 200;
  if (line.size() > kLongest) line = line.substr(0, kLongest) + "...";
  return line;
}

// A document that could not be opened: a compiled help file is shown by cadhost's own help
// viewer instead, from the text help beside it.
HINSTANCE notOpened(const std::string& target, const std::string& why) {
  using namespace cadhost;
  say("Cannot open " + target + ": " + why + ".");
  if (help::isCompiledHelp(target) && help::showTextHelpFor(target)) return result(kOpened);
  return result(kNoAssociation);
}

} // namespace

namespace cadhost::shell {

HINSTANCE shellExecute(LPCSTR verb, LPCSTR file, LPCSTR directory, std::chrono::milliseconds patience) {
  if (file == nullptr || *file == '\0') return result(kFileNotFound);
  const std::string_view action = verb ? verb : "open";
  const std::string target = fileSystemName(file);
  if (action != "open") {
    say("Cannot \"" + latin1ToUtf8(action) + "\" " + target + ": only opening is supported.");
    return result(kNoAssociation);
  }
  const OpenerChoice opener = chooseOpener();
  if (!opener.program) return notOpened(target, opener.whyNone);
  const std::string name = opener.program->filename().string();
  flushOutput();
  const OpenerRun run =
      runOpener(*opener.program, target, directory ? fileSystemName(directory) : std::string(), patience);
  switch (run.outcome) {
  case OpenerRun::Outcome::running:
  case OpenerRun::Outcome::opened:
    say("Opening " + target + " with " + name);
    return result(kOpened);
  case OpenerRun::Outcome::failed: {
    const std::string said = firstLine(run.output);
    return notOpened(target, name + " failed (" + run.why + ")" + (said.empty() ? "" : ": " + said));
  }
  case OpenerRun::Outcome::notStarted: break;
  }
  return notOpened(target, opener.program->string() + " " + run.why);
}

} // namespace cadhost::shell

extern "C" HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, int) {
  return cadhost::shell::shellExecute(verb, file, directory, cadhost::shell::kOpenerPatience);
}
