/*
 * Answers the host calls from one shared in-memory drawing, so a test can script picks beforehand
 * and read back what was changed, printed or drawn. Entities are kept as vectors of tags;
 * acdbEntGet turns one into a linked list of copied values, and acdbEntMod and acdbEntMake turn
 * lists back into tags. The group code alone decides which value a tag or node carries, and the
 * same range checks serve both directions. Picks and selections are taken from the front of
 * queues, so their order is the order of the calls. Lists handed out are counted and acutRelRb
 * counts them down, which lets the fixture find leaks.
 */
#include "fake_drawing.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/windows.h"

namespace fakedrawing {

Drawing& drawing() {
  static Drawing instance;
  return instance;
}

// Replaces the whole drawing: entity names start again at 1, scripts are empty and no list counts
// as live. Tag pointers taken before this call must not be used after it.
void reset() { drawing() = Drawing{}; }

// The size after the insertion is the new name, so the first entity is 1 and 0 stays free to mean
// "none".
std::int64_t Drawing::add(std::vector<Tag> tags) {
  entities.push_back(Entity{std::move(tags)});
  return static_cast<std::int64_t>(entities.size());
}

// Returns the first tag with this code. The pointer leads into the entity's own tags and ends when
// acdbEntMod replaces them.
const Tag* Drawing::find(std::int64_t name, short code) const {
  for (const Tag& tag : entity(name).tags)
    if (tag.code == code) return &tag;
  return nullptr;
}

std::int64_t addLine(Point start, Point end) {
  return drawing().add({{0, std::string("LINE")}, {8, std::string("0")}, {10, start}, {11, end}});
}

std::int64_t addImageDefinition(const std::string* fileName) {
  std::vector<Tag> tags{{0, std::string("IMAGEDEF")}};
  if (fileName != nullptr) tags.push_back({1, *fileName});
  return drawing().add(std::move(tags));
}

// A definition of 0 leaves out group 340 altogether, which gives an image without a link to its
// file. The 7.0 has to be a double to select the constructor that fills real.
std::int64_t addImage(Point origin, Point u, Point v, Point size, std::int64_t definition) {
  std::vector<Tag> tags{{0, std::string("IMAGE")}, {10, origin}, {11, u}, {12, v}, {13, size}};
  if (definition != 0) tags.push_back({short{340}, definition});
  tags.push_back({70, 7.0});
  return drawing().add(std::move(tags));
}

} // namespace fakedrawing

using namespace fakedrawing;

namespace {

// These ranges fix the union member in use. Code 340 is a name, 11 a point, 1 a text; what none of
// them covers, such as 40 or 70, is stored as a real.
bool isText(short code) { return code >= 0 && code <= 9; }
bool isPoint(short code) { return code >= 10 && code <= 19; }
bool isName(short code) { return code == -1 || (code >= 330 && code <= 369); }

// The zeroed memory gives a null rbnext, so a new node already ends its list.
EntityList* newNode(short code) {
  auto* node = static_cast<EntityList*>(std::calloc(1, sizeof(EntityList)));
  node->restype = code;
  return node;
}

// Text is duplicated because acutRelRb frees it with the node; the list therefore shares no memory
// with the drawing.
EntityList* nodeOf(const Tag& tag) {
  EntityList* node = newNode(tag.code);
  if (isText(tag.code)) {
    node->resval.rstring = strdup(tag.text.c_str());
  } else if (isPoint(tag.code)) {
    node->resval.rpoint[0] = tag.point.x;
    node->resval.rpoint[1] = tag.point.y;
    node->resval.rpoint[2] = tag.point.z;
  } else if (isName(tag.code)) {
    node->resval.rlname[0] = tag.name;
  } else {
    node->resval.rreal = tag.real;
  }
  return node;
}

Tag tagOf(const EntityList* node) {
  if (isText(node->restype)) return {node->restype, std::string(node->resval.rstring)};
  if (isPoint(node->restype))
    return {node->restype, Point{node->resval.rpoint[0], node->resval.rpoint[1], node->resval.rpoint[2]}};
  if (isName(node->restype)) return {node->restype, node->resval.rlname[0]};
  return {node->restype, node->resval.rreal};
}

// The -1 node holds the entity's name, not its data, and is dropped here because acdbEntGet adds
// it anew each time.
std::vector<Tag> tagsOf(const EntityList* list) {
  std::vector<Tag> tags;
  for (; list != nullptr; list = list->rbnext)
    if (list->restype != -1) tags.push_back(tagOf(list));
  return tags;
}

// Has to be asked before indexing with name - 1, as it rejects 0, names beyond the last entity and
// erased ones.
bool live(std::int64_t name) {
  const auto& all = drawing().entities;
  return name >= 1 && name <= static_cast<std::int64_t>(all.size()) && !all[name - 1].erased;
}

} // namespace

extern "C" {

// A refused name returns null and is not counted, so there is nothing to release. Otherwise the
// caller owns the list, and edits to it reach the drawing only through acdbEntMod.
EntityList* acdbEntGet(const ads_name entity) {
  if (!live(entity[0])) return nullptr;
  EntityList* head = newNode(-1);
  head->resval.rlname[0] = entity[0];
  EntityList* tail = head;
  for (const Tag& tag : drawing().entity(entity[0]).tags) tail = tail->rbnext = nodeOf(tag);
  ++drawing().liveLists;
  return head;
}

// The name comes from the leading -1 node. All tags are replaced, so a group missing from the list
// is lost from the entity.
int acdbEntMod(const EntityList* list) {
  if (list == nullptr || list->restype != -1 || !live(list->resval.rlname[0])) return RTERROR;
  drawing().entities[list->resval.rlname[0] - 1].tags = tagsOf(list);
  return RTNORM;
}

int acdbEntMake(const EntityList* list) {
  drawing().add(tagsOf(list));
  return RTNORM;
}

// Only marks the entity, since removing it would shift the names of those behind it. Erasing it a
// second time fails.
int acdbEntDel(const ads_name entity) {
  if (!live(entity[0])) return RTERROR;
  drawing().entities[entity[0] - 1].erased = true;
  return RTNORM;
}

// Reads pairs of code and value until a code of 0. The value's type must match its code: a string
// for text, a pointer to three doubles for a point, and a double for other codes, because an int
// passed there would be read wrongly.
EntityList* acutBuildList(int type, ...) {
  va_list args;
  va_start(args, type);
  EntityList* head = nullptr;
  EntityList** tail = &head;
  for (; type != 0; type = va_arg(args, int)) {
    // Group 0 cannot be passed as 0, which ends the arguments, so RTDXF0 stands for it.
    const short code = type == RTDXF0 ? 0 : static_cast<short>(type);
    EntityList* node = newNode(code);
    if (isText(code)) node->resval.rstring = strdup(va_arg(args, const char*));
    else if (isPoint(code)) std::memcpy(node->resval.rpoint, va_arg(args, const double*), sizeof(double) * 3);
    else node->resval.rreal = va_arg(args, double);
    *tail = node;
    tail = &node->rbnext;
  }
  va_end(args);
  ++drawing().liveLists;
  return head;
}

// Counts one per list, not per node, so the head must be passed; null changes nothing.
int acutRelRb(EntityList* list) {
  if (list != nullptr) --drawing().liveLists;
  while (list != nullptr) {
    // The link has to be read before the node holding it is freed.
    EntityList* next = list->rbnext;
    if (isText(list->restype)) std::free(list->resval.rstring);
    std::free(list);
    list = next;
  }
  return RTNORM;
}

// A scripted 0 is used up as one cancelled pick, while an empty queue cancels every time. With {5,
// 0} the first call picks entity 5 and the next two cancel. On a cancel entity and pickPoint stay
// untouched, though the prompt is recorded.
int acedEntSel(const char* prompt, ads_name entity, ads_point pickPoint) {
  drawing().printed += prompt;
  auto& answers = drawing().entSelAnswers;
  if (answers.empty() || answers.front() == 0) {
    if (!answers.empty()) answers.pop_front();
    return RTCAN;
  }
  entity[0] = answers.front();
  entity[1] = 0;
  answers.pop_front();
  pickPoint[0] = pickPoint[1] = pickPoint[2] = 0;
  return RTNORM;
}

// A set's name is its index among the sets handed out.
int acedSSGet(const char*, const void*, const void*, const EntityList*, ads_name set) {
  auto& selections = drawing().selections;
  if (selections.empty() || selections.front().empty()) {
    if (!selections.empty()) selections.pop_front();
    return RTCAN;
  }
  // The members are kept for the whole test, so a set can still be read after acedSSFree, which
  // only counts.
  drawing().handedOut.push_back(selections.front());
  selections.pop_front();
  set[0] = static_cast<std::int64_t>(drawing().handedOut.size() - 1);
  set[1] = 0;
  return RTNORM;
}

int acedSSLength(const ads_name set, std::int32_t* length) {
  if (drawing().lengthFails) return RTERROR;
  *length = static_cast<std::int32_t>(drawing().handedOut.at(set[0]).size());
  return RTNORM;
}

// Indexes run from 0; one past the end is an error, unlike an unknown set, for which at() throws.
int acedSSName(const ads_name set, std::int32_t index, ads_name entity) {
  const auto& members = drawing().handedOut.at(set[0]);
  if (index < 0 || index >= static_cast<std::int32_t>(members.size())) return RTERROR;
  entity[0] = members[index];
  entity[1] = 0;
  return RTNORM;
}

int acedSSFree(const ads_name) {
  ++drawing().freedSets;
  return RTNORM;
}

// Fills the caller's own node, so no list is created or counted.
int acedGetVar(const char* name, EntityList* result) {
  if (std::strcmp(name, "TEXTSIZE") != 0) return RTERROR;
  result->restype = RTREAL;
  result->resval.rreal = drawing().textSize;
  return RTNORM;
}

int acutPrintf(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  drawing().printed += buffer;
  return length;
}

int acedAlert(const char* text) {
  drawing().alerts.emplace_back(text);
  return RTNORM;
}

// The elevations are left out of the record, and %g writes whole coordinates without decimals, as
// in "draw 10,0 110,200".
int acedGrDraw(const ads_point from, const ads_point to, int colour, int highlight) {
  char text[200];
  std::snprintf(text, sizeof text, "draw %g,%g %g,%g colour %d highlight %d", from[0], from[1],
                to[0], to[1], colour, highlight);
  drawing().graphics.emplace_back(text);
  return RTNORM;
}

int acedRedraw(const ads_name entity, int mode) {
  drawing().graphics.push_back(entity == nullptr ? "redraw " + std::to_string(mode) : "redraw entity");
  return RTNORM;
}

// Answers at once with an empty string, as if Return alone had been pressed.
int acedGetString(int, const char* prompt, char* result) {
  drawing().prompts.emplace_back(prompt);
  result[0] = '\0';
  return RTNORM;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  drawing().boxes.push_back({text, caption, type});
  return IDOK;
}

} // extern "C"
