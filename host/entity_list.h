// Lookup in the host's entity data lists, and the holder that releases a list we received.
#pragma once

#include "host/arx.h"

// First node of list with the given group code, or null.
EntityList* findGroup(int code, EntityList* list);
const EntityList* findGroup(int code, const EntityList* list);

// An entity list the holder's owner received from the host: the list is ours until acutRelRb,
// which the holder calls when it goes out of scope.
class EntityListHolder {
public:
  explicit EntityListHolder(EntityList* list = nullptr) : list_(list) {}
  ~EntityListHolder() { reset(); }
  EntityListHolder(const EntityListHolder&) = delete;
  EntityListHolder& operator=(const EntityListHolder&) = delete;
  EntityListHolder(EntityListHolder&& other) noexcept : list_(other.release()) {}
  EntityListHolder& operator=(EntityListHolder&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  EntityList* get() const { return list_; }
  explicit operator bool() const { return list_ != nullptr; }
  // Hands the list on: the caller releases it from now on.
  EntityList* release() {
    EntityList* list = list_;
    list_ = nullptr;
    return list;
  }
  void reset(EntityList* list = nullptr) {
    if (list_ != nullptr && list_ != list) acutRelRb(list_);
    list_ = list;
  }

private:
  EntityList* list_;
};
