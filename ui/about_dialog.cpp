// The version dialog: the banner's first three lines and the maker's logo.
#include "ui/about_dialog.h"

#include <cstring>

#include "host/banner.h"
#include "platform/dialog.h"
#include "ui/resource_ids.h"
#include "ui/shell_actions.h"

namespace {

constexpr int kShownBannerLines = 3;
constexpr std::size_t kLineBufferSize = 804;

class AboutDialog : public CDialog {
public:
  AboutDialog() : CDialog(kAboutTemplate, nullptr) {}

  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kBannerList, list);
  }

  BOOL OnInitDialog() override {
    // The base call runs the data exchange that binds list to its window, so it must come before
    // any use of list.
    CDialog::OnInitDialog();
    list.ResetContent();
    // A banner of fewer than three lines ends at its null entry, which must not reach strncpy.
    for (int i = 0; i < kShownBannerLines && kBannerLines[i] != nullptr; ++i) {
      char line[kLineBufferSize];
      std::strncpy(line, kBannerLines[i], sizeof line - 1);
      // strncpy adds no terminator when the text fills all 803 bytes it may write.
      line[sizeof line - 1] = '\0';
      // Each banner line is one list box row, so a newline inside it becomes a space.
      for (char* c = line; *c != '\0'; ++c) {
        if (*c == '\n') *c = ' ';
      }
      list.AddString(line);
    }
    return TRUE;
  }

  const MessageMapEntry* GetMessageMap() const override;

  CListBox list;
};

void onLogo(CDialog&, NMHDR*, LRESULT*) { openMakerWebPage(); }

constexpr MessageMapEntry kMessageMap[] = {
    {WM_COMMAND, BN_CLICKED, kAboutLogo, onLogo},
    {0, 0, 0, nullptr},
};

const MessageMapEntry* AboutDialog::GetMessageMap() const { return kMessageMap; }

} // namespace

int runAboutDialog() {
  AboutDialog dialog;
  dialog.DoModal();
  return 0;
}
