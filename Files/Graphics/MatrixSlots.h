// The five matrices a back end keeps: view, projection and world as set, and
// the two products that follow them (world x view, world x view x projection).
#pragma once

#include "Files/Base/qjMatrix.h"

class MatrixSlots {
 public:
  MatrixSlots();
  // Slots 0-2; others are ignored.
  void Set(int slot, const float* matrix);
  // Slots 0-4; others leave `matrix` alone.
  void Get(int slot, float* matrix) const;

 private:
  qjMatrix m_matrices[5];
};
