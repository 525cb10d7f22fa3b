// Stands an instance somewhere else for the length of a placement test and
// puts it back exactly: position, bounding box and its out-of-date mark. The
// moved box is computed without refiling the instance in the collision tree;
// moving back leaves it on the dirty list, and the next refresh files the
// same box again. The box is computed once the guard stands, so an error
// raised for a box that is not finite still puts the instance back.
#pragma once

#include "Files/Instance/Instance.h"

class PlacedAt {
 public:
  PlacedAt(CInstance* instance, float x, float y)
      : m_instance(instance),
        m_x(instance->i_x),
        m_y(instance->i_y),
        m_box(instance->i_bbox),
        m_dirty(instance->i_flags & INSTANCE_BBOX_DIRTY) {
    instance->SetPosition(x, y);
  }
  void ComputeBox() { m_instance->Maybe_Compute_BoundingBox(false); }
  ~PlacedAt() {
    m_instance->SetPosition(m_x, m_y);
    m_instance->i_bbox = m_box;
    m_instance->i_flags = (m_instance->i_flags & ~INSTANCE_BBOX_DIRTY) | m_dirty;
  }
  PlacedAt(const PlacedAt&) = delete;
  PlacedAt& operator=(const PlacedAt&) = delete;

 private:
  CInstance* m_instance;
  float m_x, m_y;
  InstanceBox m_box;
  uint32_t m_dirty;
};
