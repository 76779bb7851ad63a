/*
 * Turns the program's arguments into either a filled ProgramOptions or one error text. The
 * arguments are walked once from left to right, and the first bad one returns with the options
 * still unset, so a caller tests parsed.options before using anything. Paths are only stored here;
 * whether a file exists shows later, when it is used.
 */
#include "cadhost/app/options.h"

#include <charconv>

namespace cadhost {

const char* const kUsage =
    "usage: cadhost [DRAWING.dxf] [--load MODULE.arx]... [--script FILE] [--save-as OUT.dxf] "
    "[--registry FILE.reg] [--view] [--view-port PORT]";

ParsedOptions parseProgramOptions(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  ParsedOptions parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--view") {
      options.view = true;
      continue;
    }
    if (argument == "--view-port") {
      int port = -1;
      // A missing value becomes an empty string, so the test below refuses it with the same
      // message as a malformed one.
      const std::string value = i + 1 < arguments.size() ? arguments[i + 1] : "";
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
      // Comparing the end pointer refuses a number with a tail: "80x" parses as 80 but stops
      // before the x. "-5" and "70000" parse and fail the range instead.
      if (value.empty() || error != std::errc{} || end != value.data() + value.size() || port < 0 || port > 65535) {
        parsed.error = "option --view-port needs a port number from 0 to 65535";
        return parsed;
      }
      options.viewPort = port;
      ++i;
      continue;
    }
    const bool takesValue = argument == "--load" || argument == "--script" ||
                            argument == "--save-as" || argument == "--registry";
    if (takesValue) {
      // "--load --script x" lacks the module's name; it does not take the next option as one.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty() || arguments[i + 1].starts_with("--")) {
        parsed.error = "option " + argument + " needs a file name";
        return parsed;
      }
      const std::filesystem::path value = arguments[++i];
      if (argument == "--load") {
        options.modules.push_back(value);
        continue;
      }
      // One reference lets a single duplicate check serve three options. --load has already left
      // through its own branch because it may be repeated.
      auto& slot = argument == "--script"    ? options.script
                   : argument == "--save-as" ? options.saveAs
                                             : options.registry;
      if (slot) {
        parsed.error = "option " + argument + " given twice";
        return parsed;
      }
      slot = value;
      continue;
    }
    // A lone "-" passes this test and is taken as the drawing's name.
    if (argument.size() > 1 && argument.front() == '-') {
      parsed.error = "unknown option " + argument;
      return parsed;
    }
    if (argument.empty()) {
      parsed.error = "an empty argument names no drawing";
      return parsed;
    }
    if (options.drawing) {
      parsed.error = "only one drawing can be opened";
      return parsed;
    }
    options.drawing = argument;
  }
  parsed.options = std::move(options);
  return parsed;
}

} // namespace cadhost
