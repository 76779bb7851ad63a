/*
 * Turns raw input items into answers that carry a result code. The point and text questions draw
 * items from nextInput, the yes/no question is built on the text question, and the alert waits on
 * a plain line read. The point and yes/no questions repeat until the answer makes sense or input
 * ends, and a cancel item is reported with printCancel before RTCAN goes back.
 */
#include "cadhost/editor/input/prompts.h"

#include <charconv>

#include "cadhost/io/console.h"
#include "cadhost/editor/input/input.h"
#include "host/arx.h"

namespace cadhost {

std::string formatCoordinate(double value) {
  char buffer[64];
  // Shortest text that reads back exactly; to_chars ignores the locale.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc{}) return "?";
  return std::string(buffer, end);
}

std::string formatPoint(const Point3& p) {
  return formatCoordinate(p.x) + "," + formatCoordinate(p.y) + "," + formatCoordinate(p.z);
}

PointAnswer askPoint(std::string_view prompt, const std::optional<Point3>& base) {
  if (base && echoOn()) print("[rubber band from " + formatPoint(*base) + "]\n");
  for (;;) {
    const InputItem item = nextInput(prompt, Wanted::point);
    PointAnswer answer;
    switch (item.kind) {
    case InputItem::Kind::point:
      answer.status = RTNORM;
      answer.point = item.point;
      return answer;
    case InputItem::Kind::text:
      // Tested before parsing, so a blank line ends the question with RTNONE and never reaches
      // parsePoint.
      if (trimBlanks(item.text).empty()) {
        answer.status = RTNONE;
        return answer;
      }
      if (const auto point = parsePoint(item.text)) {
        answer.status = RTNORM;
        answer.point = *point;
        return answer;
      }
      print("Point or option keyword required (x,y or x,y,z).\n");
      continue;
    case InputItem::Kind::cancelled:
      printCancel();
      answer.status = RTCAN;
      return answer;
    // End of input lands here too: it must leave the loop, since asking again could repeat forever
    // once no more input comes.
    default:
      answer.status = RTCAN;
      return answer;
    }
  }
}

TextAnswer askText(std::string_view prompt, bool spacesAllowed) {
  const InputItem item = nextInput(prompt);
  TextAnswer answer;
  if (item.kind == InputItem::Kind::cancelled) {
    printCancel();
    answer.status = RTCAN;
    return answer;
  }
  if (item.kind != InputItem::Kind::text) {
    answer.status = item.kind == InputItem::Kind::endOfInput ? RTCAN : RTERROR;
    return answer;
  }
  answer.status = RTNORM;
  answer.text = item.text;
  if (!spacesAllowed) {
    // "yes please" becomes "yes"; an answer that starts with a blank becomes empty, which askYesNo
    // takes as Enter.
    const std::size_t blank = answer.text.find_first_of(" \t");
    if (blank != std::string::npos) answer.text.resize(blank);
  }
  return answer;
}

std::optional<bool> askYesNo(std::string_view prompt, bool byDefault) {
  for (;;) {
    const TextAnswer answer = askText(prompt, false);
    // An empty optional means no answer was given, so callers must tell it apart from false.
    if (answer.status != RTNORM) return std::nullopt;
    const std::string word = upperAscii(trimBlanks(answer.text));
    if (word.empty()) return byDefault;
    if (word == "J" || word == "JA" || word == "Y" || word == "YES") return true;
    if (word == "N" || word == "NEIN" || word == "NO") return false;
    print("Please answer j (yes) or n (no).\n");
  }
}

void showAlert(std::string_view utf8) {
  print("\n** ");
  print(utf8);
  print(" **\n");
  readLine("Press Enter to continue: ");
}

} // namespace cadhost
