// PLOT: writes the drawing as an SVG file for a person to look at.
#include <cctype>

#include "cadhost/io/console.h"
#include "cadhost/io/failed_writes.h"
#include "cadhost/session/session.h"
#include "cadhost/commands/builtin_commands.h"
#include "cadhost/db/save_target.h"
#include "cadhost/editor/input/input.h"
#include "cadhost/editor/input/input_parser.h"
#include "cadhost/editor/input/prompts.h"
#include "cadhost/editor/system_variables.h"
#include "cadhost/editor/temporary_graphics.h"
#include "cadhost/plot/plot_drawing.h"
#include "host/arx.h"

namespace cadhost {

void plotCommand() {
  const Session& s = session();
  std::filesystem::path proposed = s.drawingPath.empty() ? std::filesystem::path("plot.svg") : s.drawingPath;
  proposed.replace_extension(".svg");
  const TextAnswer answer = askText("SVG file to plot to <" + proposed.string() + ">: ", true);
  if (answer.status != RTNORM) return;
  std::filesystem::path target = std::string(trimBlanks(answer.text));
  if (target.empty()) target = proposed;
  // Only ever an SVG file: a name like the drawing's own must not overwrite it.
  std::string extension = target.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".svg") target += ".svg";

  const PlotRasters rasters = systemVariables().plotquality == 1 ? PlotRasters::full : PlotRasters::downsampled;
  const PlotScene scene = sceneOfDrawing(drawing(), s.drawingPath, temporaryVectors(), rasters);
  const std::string svg = renderSvg(scene);
  // Written whole beside the target and renamed over it, as a drawing is saved: a failed plot
  // leaves the earlier one as it was, and a symbolic link keeps pointing at the plot.
  const SaveTarget where = findSaveTarget(target, false);
  const std::string problem = where.problem.empty() ? replaceWholeFile(where, svg) : where.problem;
  if (!problem.empty()) {
    print("The plot cannot be written to " + target.string() + ": " + problem + ".\n");
    noteFailedWrite(target.string() + ": the plot cannot be written: " + problem);
    return;
  }
  std::size_t shown = 0;
  for (const PlotImage& image : scene.images) shown += image.href ? 1 : 0;
  commandEcho("Plot written to " + target.string() + ": " + std::to_string(scene.images.size()) + " images (" +
              std::to_string(shown) + " shown), " + std::to_string(scene.lines.size()) + " lines, " +
              std::to_string(scene.texts.size()) + " texts, " + std::to_string(scene.temporary.size()) +
              " temporary vectors.\n");
}

} // namespace cadhost
