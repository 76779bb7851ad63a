#include "ui/file_actions.h"

#include <string>

#include "files/report.h"
#include "files/world_file.h"
#include "ui/default_file_name.h"
#include "ui/transform_dialog.h"

namespace {

constexpr const char* kWorldFilter = "World File (*.tfw)|*.tfw| All Files (*.*)|*.*||";
constexpr const char* kReportFilter = "Tarvelin Report File (*.rep)|*.rep| All Files (*.*)|*.*||";

TransformDialog& transformDialog(CDialog& dialog) { return static_cast<TransformDialog&>(dialog); }

} // namespace

void readWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialog(dialog);
  const std::string name = defaultFileName(self.state.imageFileName, ".tfw");
  CFileDialog files(TRUE, "tfw", name.c_str(), OFN_FILEMUSTEXIST, kWorldFilter, nullptr);
  if (files.DoModal() == IDOK) readWorldFile(self.state, files.GetPathName());
  // Also after a cancelled dialog.
  self.fillResultList();
}

void writeWorldFileClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialog(dialog);
  const std::string name = defaultFileName(self.state.imageFileName, ".tfw");
  CFileDialog files(FALSE, "tfw", name.c_str(), OFN_OVERWRITEPROMPT, kWorldFilter, nullptr);
  if (files.DoModal() == IDOK) writeWorldFile(self.state, files.GetPathName());
}

void writeReportClicked(CDialog& dialog, NMHDR*, LRESULT*) {
  TransformDialog& self = transformDialog(dialog);
  const std::string name = defaultFileName(self.state.imageFileName, ".rep");
  CFileDialog files(FALSE, "rep", name.c_str(), OFN_OVERWRITEPROMPT, kReportFilter, nullptr);
  if (files.DoModal() == IDOK) writeReport(self.state, files.GetPathName());
}
