#include "ui/file_actions.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "files/path_text.h"
#include "files/report.h"
#include "files/world_file.h"
#include "host/arx.h"
#include "host/identity.h"
#include "host/latin1.h"
#include "platform/windows.h"
#include "ui/default_file_name.h"
#include "ui/transform_dialog.h"

namespace {

constexpr const char* kReportExtension = "rep";
constexpr const char* kReportFilter = "Tarvelin Report File (*.rep)|*.rep| All Files (*.*)|*.*||";
constexpr auto kPickImageFirst =
    latin1("Bitte zuerst ein Bild wählen!\nDie World-Datei gibt die Lage des gewählten Bildes an.");

// "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||" for the extension ".tfw"; with several,
// "*.pgw;*.wld;..." in the given order.
std::string worldFilter(const std::vector<std::string>& extensions) {
  std::string patterns;
  for (const std::string& extension : extensions) patterns += (patterns.empty() ? "*" : ";*") + extension;
  return "World File (" + patterns + ")|" + patterns + "| All Files (*.*)|*.*||";
}

// The drawing's folder as the file system names it, ending in "/"; empty when the host has none.
std::string drawingFolder() {
  EntityList value{};
  if (acedGetVar("DWGPREFIX", &value) != RTNORM || value.restype != RTSTR || value.resval.rstring == nullptr)
    return "";
  const std::string folder = fileNameFromLatin1(value.resval.rstring, true);
  acad_free(value.resval.rstring); // the host's text, ours until acad_free
  return folder;
}

// A file dialog proposing name, with the default extension ("tfw"); the full path the user
// chose, or none when the dialog was cancelled.
std::optional<std::string> chooseFile(BOOL open, const std::string& name, const std::string& extension,
                                      DWORD flags, const std::string& filter) {
  CFileDialog files(open, extension.c_str(), name.c_str(), flags, filter.c_str(), nullptr);
  if (files.DoModal() != IDOK) return std::nullopt;
  return std::string(files.GetPathName());
}

// The image's name with extension (".tfw").
std::string nameWith(const TransformState& state, const std::string& extension) {
  return defaultFileName(state.imageFileName, drawingFolder(), extension);
}

// Reading proposes the first world file that lies beside the image under the raster's own
// extension, ".wld" or ".tfw", so that a file written by an earlier version is found; else
// the raster's own.
std::string existingWorldFile(const TransformState& state, const std::vector<std::string>& extensions,
                              std::string& extension) {
  constexpr std::size_t kLookedFor = 3;
  for (std::size_t i = 0; i < extensions.size() && i < kLookedFor; ++i) {
    const std::string name = nameWith(state, extensions[i]);
    std::error_code error;
    if (!name.empty() && std::filesystem::is_regular_file(name, error)) {
      extension = extensions[i];
      return name;
    }
  }
  extension = extensions.front();
  return nameWith(state, extension);
}

} // namespace

void readWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  // Picking an image puts it where it lies: a placement read before would be lost unseen.
  if (self.state.imageData == nullptr) {
    MessageBoxA(nullptr, kPickImageFirst, kProductName, MB_OK | MB_ICONHAND);
    return;
  }
  const std::vector<std::string> extensions = worldFileExtensions(self.state.imageFileName);
  std::string extension;
  const std::string name = existingWorldFile(self.state, extensions, extension);
  const std::string filter = worldFilter(extensions);
  if (const auto path = chooseFile(TRUE, name, extension.substr(1), OFN_FILEMUSTEXIST, filter))
    readWorldFile(self.state, path->c_str());
  // Also after a cancelled dialog. Confirming may follow a placement read.
  self.fillResultList();
  self.enableResultButtons();
}

void writeWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  // Disabled after a refused fit, whose placement is the image's own, unfitted.
  if (!self.state.canApply()) return;
  const std::string extension = worldFileExtension(self.state.imageFileName);
  const std::string name = nameWith(self.state, extension);
  if (const auto path =
          chooseFile(FALSE, name, extension.substr(1), OFN_OVERWRITEPROMPT, worldFilter({extension})))
    writeWorldFile(self.state, path->c_str());
}

void writeReportClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  if (const auto path = chooseFile(FALSE, nameWith(self.state, std::string(".") + kReportExtension),
                                   kReportExtension, OFN_OVERWRITEPROMPT, kReportFilter))
    writeReport(self.state, path->c_str());
}
