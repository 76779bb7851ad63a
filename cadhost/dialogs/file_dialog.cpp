// CFileDialog: the open and save file dialogs, answered by one input line (the file name).
// The chosen path is the file system's own name (UTF-8 as typed; a proposed name kept when it is
// UTF-8 already, else read as Latin-1), so that the file opened is the one the user named.
#include "cadhost/io/console.h"
#include "cadhost/dialogs/message_box.h"
#include "platform/dialog.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cadhost;

template <std::size_t N>
void copyBounded(char (&to)[N], LPCSTR from) {
  const std::size_t n = from ? std::min(std::strlen(from), N - 1) : 0;
  if (n) std::memcpy(to, from, n);
  to[n] = '\0';
}

// "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||" as its descriptions.
std::vector<std::string> filterDescriptions(const std::string& filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < filter.size()) {
    const std::size_t bar = filter.find('|', start);
    const std::size_t end = bar == std::string::npos ? filter.size() : bar;
    parts.push_back(filter.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> out;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    std::string d = parts[i];
    while (!d.empty() && d.front() == ' ') d.erase(0, 1);
    if (!d.empty()) out.push_back(d);
  }
  return out;
}

bool hasExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

void say(const std::string& utf8) { print(utf8 + "\n"); }

} // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd*)
    : m_open(openFileDialog), m_flags(flags), m_defaultExtension{}, m_filter{}, m_path{} {
  copyBounded(m_defaultExtension, defaultExtension);
  copyBounded(m_filter, filter);
  copyBounded(m_path, fileName);
}

INT_PTR CFileDialog::DoModal() {
  const std::string proposed = anyTextToUtf8(m_path);
  std::string header = m_open ? "+- Open file -\n" : "+- Save file as -\n";
  const auto types = filterDescriptions(m_filter);
  if (!types.empty()) {
    header += "| Files of type:";
    for (std::size_t i = 0; i < types.size(); ++i) header += (i ? " | " : " ") + latin1ToUtf8(types[i]);
    header += "\n";
  }
  header += "| Proposed name: " + (proposed.empty() ? std::string("(none)") : proposed) + "\n";
  std::error_code here;
  const fs::path folder = fs::current_path(here);
  if (!here) header += "| Relative names are taken from: " + folder.string() + "\n";
  if (m_flags & OFN_FILEMUSTEXIST) header += "| The file must exist.\n";
  if (!m_open && (m_flags & OFN_OVERWRITEPROMPT)) header += "| An existing file is asked about before it is replaced.\n";
  header += "| Enter a file name (Enter takes the proposed one, ^C cancels)\n+-\n";
  if (outputMidLine()) print("\n");
  print(header);

  for (;;) {
    const ReadResult answer = readLine("File name: ");
    if (!answer.ok() || answer.text == "{esc}") return IDCANCEL;
    std::string name = answer.text.empty() || answer.text == "{enter}" ? proposed : answer.text;
    if (name.empty()) {
      say("No file name was given.");
      continue;
    }
    std::error_code ec;
    if (fs::is_directory(fs::path(name), ec)) {
      say(name + " is a folder. Give a file name.");
      continue;
    }
    if (m_defaultExtension[0] != '\0' && !hasExtension(name)) name += std::string(".") + m_defaultExtension;
    const fs::path full = fs::absolute(fs::path(name), ec).lexically_normal();
    const std::string fullText = full.string();
    if (ec || fullText.size() >= sizeof m_path) {
      say(name + ": the name is too long. Give a shorter one.");
      continue;
    }
    const bool exists = fs::exists(full, ec);
    if (exists && fs::is_directory(full, ec)) {
      say(fullText + " is a folder. Give a file name.");
      continue;
    }
    if ((m_flags & OFN_FILEMUSTEXIST) && !exists) {
      say(fullText + ": file not found. Check the file name and try again.");
      continue;
    }
    // A file can only be made in a folder that exists: a save dialog that let such a name
    // through would leave the caller to fail later, often without a word.
    if (!fs::is_directory(full.parent_path(), ec)) {
      say(full.parent_path().string() + ": folder not found. Give a name in a folder that exists.");
      continue;
    }
    if (!m_open && (m_flags & OFN_OVERWRITEPROMPT) && exists) {
      const std::string question = fullText + " already exists.\nDo you want to replace it?";
      if (cadhost::dialogs::showMessageBoxUtf8(question, m_open ? "Open file" : "Save file as",
                                           MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
        if (inputEnded()) return IDCANCEL;
        continue;
      }
    }
    std::memcpy(m_path, fullText.c_str(), fullText.size() + 1);
    return IDOK;
  }
}
