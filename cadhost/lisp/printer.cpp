/*
 * Turns a value into text, calling itself for the members and the tail of a list. The quoted flag
 * is handed down, so it also decides how strings inside lists look; the other kinds print the same
 * either way.
 */
#include "cadhost/lisp/printer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace cadhost::lisp {
namespace {

std::string realText(double value) {
  char buffer[64];
  // Six significant digits: 3.14159265 prints as 3.14159.
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  std::string text = buffer;
  // Whatever the locale, a decimal point.
  for (char& c : text)
    if (c == ',') c = '.';
  // Marks a whole number as a real, so that it reads back as one: 3 becomes 3.0, while 2.5 and
  // 1e+06 stay as they are.
  if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

// Writes the escapes that the reader's readString turns back into the same characters.
std::string quotedString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\t': out += "\\t"; break;
    case '\r': out += "\\r"; break;
    case '\x1b': out += "\\e"; break;
    default: out += c;
    }
  }
  return out + "\"";
}

// The cast shows a negative value in two's complement: -1 is sixteen f's.
std::string hex(std::int64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
  return buffer;
}

} // namespace

std::string printed(const Value& value, bool quoted) {
  switch (value.kind) {
  case Kind::nil: return "nil";
  case Kind::t: return "T";
  case Kind::none: return "";
  case Kind::integer: return std::to_string(value.integer);
  case Kind::real: return realText(value.real);
  case Kind::string: return quoted ? quotedString(value.text) : value.text;
  case Kind::symbol: return value.text;
  case Kind::selectionSet: return "<Selection set: " + hex(value.set ? value.set->name[1] : 0) + ">";
  case Kind::entityName: return "<Entity name: " + hex(value.name[0]) + ">";
  case Kind::list: {
    std::string out = "(";
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      if (i > 0) out += ' ';
      out += printed(value.items[i], quoted);
    }
    if (value.dotted) out += " . " + printed(*value.dotted, quoted);
    return out + ")";
  }
  }
  return "";
}

} // namespace cadhost::lisp
