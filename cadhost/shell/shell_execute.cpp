// ShellExecuteA: opens a document or a web address with the desktop's opener.
#include "cadhost/app/console.h"
#include "cadhost/dxf/code_page.h"
#include "cadhost/shell/opener.h"
#include "platform/windows.h"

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

} // namespace

extern "C" HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR directory, int) {
  using namespace cadhost;
  if (file == nullptr || *file == '\0') return result(kFileNotFound);
  const std::string_view action = verb ? verb : "open";
  const std::string target = fileSystemName(file);
  if (action != "open") {
    say("Cannot \"" + latin1ToUtf8(action) + "\" " + target + ": only opening is supported.");
    return result(kNoAssociation);
  }
  const auto opener = shell::findOpener();
  if (!opener) {
    say("Cannot open " + target +
        ": there is no program to open it with (set CADHOST_OPENER or install xdg-open).");
    return result(kNoAssociation);
  }
  say("Opening " + target + " with " + opener->filename().string());
  flushOutput();
  if (!shell::startOpener(*opener, target, directory ? fileSystemName(directory) : std::string())) {
    say("Cannot open " + target + ": " + opener->string() + " could not be started.");
    return result(kNoAssociation);
  }
  return result(kOpened);
}
