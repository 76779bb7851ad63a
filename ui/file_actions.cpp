#include "ui/file_actions.h"

#include <optional>
#include <string>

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

// "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||" for the extension "tfw".
std::string worldFilter(const std::string& extension) {
  return "World File (*." + extension + ")|*." + extension + "| All Files (*.*)|*.*||";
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

// A file dialog proposing the image's name with extension ("tfw"); the full path the user
// chose, or none when the dialog was cancelled.
std::optional<std::string> chooseFile(const TransformState& state, BOOL open, const std::string& extension,
                                      DWORD flags, const std::string& filter) {
  const std::string name = defaultFileName(state.imageFileName, drawingFolder(), "." + extension);
  CFileDialog files(open, extension.c_str(), name.c_str(), flags, filter.c_str(), nullptr);
  if (files.DoModal() != IDOK) return std::nullopt;
  return std::string(files.GetPathName());
}

// "tfw" for a TIFF, "pgw" for a PNG, and so on.
std::string worldExtensionOf(const TransformState& state) {
  return worldFileExtension(state.imageFileName).substr(1);
}

} // namespace

void readWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  // Picking an image puts it where it lies: a placement read before would be lost unseen.
  if (self.state.imageData == nullptr) {
    MessageBoxA(nullptr, kPickImageFirst, kProductName, MB_OK | MB_ICONHAND);
    return;
  }
  const std::string extension = worldExtensionOf(self.state);
  if (const auto path = chooseFile(self.state, TRUE, extension, OFN_FILEMUSTEXIST, worldFilter(extension)))
    readWorldFile(self.state, path->c_str());
  // Also after a cancelled dialog. Confirming may follow a placement read.
  self.fillResultList();
  self.enableConfirm();
}

void writeWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  const std::string extension = worldExtensionOf(self.state);
  if (const auto path = chooseFile(self.state, FALSE, extension, OFN_OVERWRITEPROMPT, worldFilter(extension)))
    writeWorldFile(self.state, path->c_str());
}

void writeReportClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  if (const auto path = chooseFile(self.state, FALSE, kReportExtension, OFN_OVERWRITEPROMPT, kReportFilter))
    writeReport(self.state, path->c_str());
}
