#include "ui/file_actions.h"

#include <optional>
#include <string>

#include "files/report.h"
#include "files/world_file.h"
#include "ui/default_file_name.h"
#include "ui/transform_dialog.h"

namespace {

constexpr const char* kWorldFilter = "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||";
constexpr const char* kReportFilter = "Tarvelin Report File (*.rep)|*.rep| All Files (*.*)|*.*||";

// A file dialog proposing the image's name with extension ("tfw"); the full path the user
// chose, or none when the dialog was cancelled.
std::optional<std::string> chooseFile(const TransformState& state, BOOL open, const char* extension,
                                      DWORD flags, const char* filter) {
  const std::string name = defaultFileName(state.imageFileName, ("." + std::string(extension)).c_str());
  CFileDialog files(open, extension, name.c_str(), flags, filter, nullptr);
  if (files.DoModal() != IDOK) return std::nullopt;
  return std::string(files.GetPathName());
}

} // namespace

void readWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  if (const auto path = chooseFile(self.state, TRUE, "tfw", OFN_FILEMUSTEXIST, kWorldFilter))
    readWorldFile(self.state, path->c_str());
  // Also after a cancelled dialog.
  self.fillResultList();
}

void writeWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  if (const auto path = chooseFile(self.state, FALSE, "tfw", OFN_OVERWRITEPROMPT, kWorldFilter))
    writeWorldFile(self.state, path->c_str());
}

void writeReportClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialogOf(dialog);
  if (const auto path = chooseFile(self.state, FALSE, "rep", OFN_OVERWRITEPROMPT, kReportFilter))
    writeReport(self.state, path->c_str());
}
