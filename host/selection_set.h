// The holder of a selection set that its owner made with acedSSGet: the set is freed with
// acedSSFree when the holder goes out of scope, unless it was freed before.
#pragma once

#include "host/arx.h"

class SelectionSetHolder {
public:
  SelectionSetHolder() = default;
  explicit SelectionSetHolder(const ads_name set) { hold(set); }
  ~SelectionSetHolder() { reset(); }
  SelectionSetHolder(const SelectionSetHolder&) = delete;
  SelectionSetHolder& operator=(const SelectionSetHolder&) = delete;

  // Takes a set that the host made; a set held before is freed first.
  void hold(const ads_name set) {
    reset();
    name_[0] = set[0];
    name_[1] = set[1];
    held_ = true;
  }
  bool held() const { return held_; }
  // Frees the set now (if one is held).
  void reset() {
    if (!held_) return;
    held_ = false;
    acedSSFree(name_);
  }

private:
  ads_name name_ = {0, 0};
  bool held_ = false;
};
