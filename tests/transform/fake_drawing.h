// A small in-memory drawing behind the host functions the transformation calls: entity data,
// picks, selections, output and message boxes are recorded or answered from a script. A unit
// test stand-in only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/arx.h"

namespace fakedrawing {

struct Point {
  double x = 0, y = 0, z = 0;
};
// One tag; which member holds the value follows from the group code.
struct Tag {
  short code = 0;
  std::string text;
  Point point;
  double real = 0;
  std::int64_t name = 0; // an entity name

  Tag(short c, std::string t) : code(c), text(std::move(t)) {}
  Tag(short c, Point p) : code(c), point(p) {}
  Tag(short c, double r) : code(c), real(r) {}
  Tag(short c, std::int64_t n) : code(c), name(n) {}
};

struct Entity {
  std::vector<Tag> tags; // without the -1 node, which acdbEntGet adds
  bool erased = false;
};

struct Box {
  std::string text, title;
  unsigned style;
};

struct Drawing {
  std::vector<Entity> entities;                 // entity name = index + 1
  std::deque<std::int64_t> entSelAnswers;       // 0: cancel
  std::deque<std::vector<std::int64_t>> selections; // empty: cancel
  std::deque<std::vector<std::int64_t>> handedOut;  // sets given to the caller
  std::string printed;
  std::vector<Box> boxes;
  std::vector<std::string> alerts;
  std::vector<std::string> prompts; // acedGetString
  std::vector<std::string> graphics; // acedGrDraw and acedRedraw, as text
  double textSize = 2.5;
  int liveLists = 0; // lists handed out and not yet released
  int freedSets = 0;
  bool lengthFails = false; // acedSSLength refuses every set

  std::int64_t add(std::vector<Tag> tags);
  const Entity& entity(std::int64_t name) const { return entities.at(name - 1); }
  const Tag* find(std::int64_t name, short code) const;
};

Drawing& drawing();
void reset();

// Typical records.
std::int64_t addLine(Point start, Point end);
std::int64_t addImageDefinition(const std::string* fileName);
std::int64_t addImage(Point origin, Point u, Point v, Point size, std::int64_t definition);

} // namespace fakedrawing
