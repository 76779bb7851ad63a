// Entity data lists at the host boundary: database fields into nodes the module reads (texts in
// Windows Latin-1, points as three doubles, references as entity names) and back.
#pragma once

#include <string>

#include "cadhost/db/database.h"
#include "host/arx.h"

namespace cadhost {

// A node's value kind, by its type (a group code or an RT* code).
enum class NodeKind { none, text, real, point, int16, int32, int64, name };
NodeKind nodeKind(int restype);

// A new node for a field (from the node pool, its text malloc'd, as acutRelRb frees them).
EntityList* nodeFromField(const Field& field);
EntityList* nodeFromField(const FieldView& field);
// The field a node stands for; false for a node whose type is no group code.
bool fieldFromNode(const EntityList& node, Field& field, std::string* error);
// Same type and value as the module sees them.
bool sameNode(const EntityList& a, const EntityList& b);

void freeNode(EntityList* node);

} // namespace cadhost
