// acedCommand: runs host commands from a list of (type, value) pairs ended by 0. The values
// answer the prompts of the command they follow; its echo follows CMDECHO.
#include <cstdarg>
#include <string>
#include <vector>

#include "cadhost/io/console.h"
#include "cadhost/io/long_work.h"
#include "cadhost/session/session.h"
#include "cadhost/editor/input/input.h"
#include "host/arx.h"

extern "C" int acedCommand(int type, ...) {
  using namespace cadhost;
  std::vector<InputItem> items;
  std::va_list args;
  va_start(args, type);
  bool valid = true;
  for (int t = type; t != 0 && valid; t = va_arg(args, int)) {
    InputItem item;
    switch (t) {
    case RTSTR: {
      const char* text = va_arg(args, const char*);
      item.kind = InputItem::Kind::text;
      item.text = latin1ToUtf8(text ? text : "");
      break;
    }
    case RTPOINT:
    case RT3DPOINT: {
      const ads_real* p = va_arg(args, const ads_real*);
      if (!p) {
        valid = false;
        break;
      }
      item.kind = InputItem::Kind::point;
      // A 2-D point is read as (x, y).
      item.point = {p[0], p[1], t == RT3DPOINT ? p[2] : 0.0};
      break;
    }
    case RTPICKS:
    case RTENAME: {
      const std::int64_t* name = va_arg(args, const std::int64_t*);
      if (!name) {
        valid = false;
        break;
      }
      item.kind = t == RTPICKS ? InputItem::Kind::selectionSet : InputItem::Kind::entity;
      item.name = {name[0], name[1]};
      break;
    }
    case RTSHORT:
    case RTLONG:
      item.kind = InputItem::Kind::text;
      item.text = std::to_string(va_arg(args, int));
      break;
    case RTREAL:
    case RTANG:
    case RTORINT: {
      item.kind = InputItem::Kind::text;
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.17g", va_arg(args, double));
      item.text = buffer;
      for (char& c : item.text)
        if (c == ',') c = '.';
      break;
    }
    default: valid = false;
    }
    if (valid) items.push_back(std::move(item));
  }
  va_end(args);
  if (!valid) return RTERROR;

  if (commandCancelled()) return RTCAN;
  QueuedInput queue(std::move(items));
  while (const auto item = queue.take()) {
    if (item->kind != InputItem::Kind::text) return RTERROR; // a value where a command name belongs
    const std::string_view name = trimBlanks(item->text);
    if (name.empty()) continue; // Enter at the command prompt
    if (echoOn()) print("Command: " + std::string(name) + "\n");
    if (runCommand(name) == CommandOutcome::unknown) return RTERROR;
    if (queue.ranOut() || commandCancelled()) return RTCAN;
  }
  return RTNORM;
}
