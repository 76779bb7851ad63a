/*
 * Releases the run's tables, picked image data and control lines when the state is destroyed.
 */
#include "transform/transform_state.h"

#include "transform/point_tables.h"

TransformState::TransformState() = default;

TransformState::~TransformState() {
  freeTables(*this);
  if (imageData != nullptr) acutRelRb(imageData);
  imageData = nullptr;
  releasePairs(*this);
}
