// Runs cadhost in this process with one extra command, ENGINEFIT, that drives the transformation
// engine on the open drawing as a confirmed fit would: pick the image, pick the lines, fit, show
// the second line, label the targets, apply, then follow or erase the lines.
//   engine_in_cadhost KIND MODE CADHOST-ARGUMENTS...   KIND 0-2, MODE 0-2
#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "cadhost/app/program.h"
#include "host/arx.h"
#include "transform/transform_state.h"

namespace {

TransformKind chosenKind = kHelmert;
LineMode chosenMode = kUnchanged;

void fitCommand() {
  // What the module does when it is loaded: numbers with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  TransformState state;
  state.kind = chosenKind;
  if (!state.pickImage() || !state.pickLines()) return;
  state.computeImagePoints();
  state.computeFit();
  state.showLine(1);
  state.lineMode = chosenMode;
  state.labelTargets = 1;
  state.labelTargetPoints();
  if (!state.applyToImage()) return;
  if (state.lineMode == kFollow) state.followLines();
  if (state.lineMode == kDelete) state.deleteLines();
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  chosenKind = static_cast<TransformKind>(std::atoi(argv[1]));
  chosenMode = static_cast<LineMode>(std::atoi(argv[2]));
  auto* stack = static_cast<AcEdCommandStack*>(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
  stack->addCommand("ENGINETEST", "ENGINEFIT", "enginefit", 0, fitCommand);
  return cadhost::runProgram(std::vector<std::string>(argv + 3, argv + argc));
}
