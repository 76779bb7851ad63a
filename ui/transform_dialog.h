// The transformation dialog: one image fit, from picking to confirmation.
#pragma once

#include "platform/dialog.h"
#include "transform/transform_state.h"

// The end code that hides the dialog for picking in the drawing; the main command shows it again.
constexpr int kReopenDialog = 30583;

// The main command (rows "Tarvelin" and "tarv"): runs one image fit through the dialog.
int runTransformCommand();

class TransformDialog : public CDialog {
public:
  TransformDialog();

  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  const MessageMapEntry* GetMessageMap() const override;

  // The pair list 1005: one row per control pair, seven cells.
  void fillPairList();
  // The result list 1017: kind, image, pair count, statistics and the fitted placement.
  void fillResultList();
  // "&Durchführen" and "-> &in World-Datei" are enabled while there is a placement to apply or
  // write: an image, and no refused fit since a fit succeeded or a world file was read.
  void enableResultButtons();

  TransformState state; // lives over every reopening
  int kindChoice = kHelmert;
  int labelChoice = 0;
  int lineModeChoice = kUnchanged;
  CButton writeWorldButton;
  CButton confirmButton;
  CButton reportButton;
};

// The dialog behind a message-map handler's argument.
inline TransformDialog& transformDialogOf(CDialog& dialog) {
  return static_cast<TransformDialog&>(dialog);
}
