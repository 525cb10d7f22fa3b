/*
 * Turns one existing instance into a copy of another: plain fields go first, then script
 * variables, flags, path and timeline state, code pointers and the animation skeleton. Variables,
 * path state and skeleton land in storage of the copy's own, while the object and code pointers
 * are shared. The source must be a different instance, since the target's variables and skeletons
 * are released before the source's are read.
 */
#include "Files/Code/RValue.h"
#include "Files/Code/StructVarsMap.h"
#include "Files/Instance/Instance.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Sprite/SkeletonInstance.h"

void CInstance::Assign(CInstance* source, bool addToObject) {
  // Leaves the old object's instance list while m_pObject still names that object; the pointer is
  // replaced below, and the new object's list is joined when addToObject is set.
  if (m_pObject != nullptr) m_pObject->RemoveInstance(this);
  i_lastframecount = -1.0f;

  // Written straight to the field, not through SetID, so the id map is not updated here.
  i_id = source->i_id;
  i_spriteindex = source->i_spriteindex;
  i_sequencepos = source->i_sequencepos;
  i_seqvalue1 = source->i_seqvalue1;
  i_seqvalue2 = source->i_seqvalue2;
  i_imageindex = source->i_imageindex;
  i_imagedelta = source->i_imagedelta;
  i_imagespeed = source->i_imagespeed;
  i_imagescalex = source->i_imagescalex;
  i_imagescaley = source->i_imagescaley;
  i_imageangle = source->i_imageangle;
  i_imagealpha = source->i_imagealpha;
  i_imageblend = source->i_imageblend;
  i_maskindex = source->i_maskindex;
  i_depth = source->i_depth;
  i_x = source->i_x;
  i_y = source->i_y;
  i_xstart = source->i_xstart;
  i_ystart = source->i_ystart;
  i_xprevious = source->i_xprevious;
  i_yprevious = source->i_yprevious;
  i_direction = source->i_direction;
  i_speed = source->i_speed;
  i_friction = source->i_friction;
  i_gravitydir = source->i_gravitydir;
  i_gravity = source->i_gravity;
  i_hspeed = source->i_hspeed;
  i_vspeed = source->i_vspeed;

  if (source->Is(INSTANCE_BBOX_DIRTY)) {
    MarkBoxDirty();
  } else {
    i_flags &= ~INSTANCE_BBOX_DIRTY;
  }
  i_bbox = source->i_bbox;
  i_objindex = source->i_objindex;
  m_pObject = source->m_pObject;
  if (addToObject && m_pObject != nullptr) m_pObject->AddInstance(this);
  for (int i = 0; i < kInstanceAlarmCount; ++i) i_timer[i] = source->i_timer[i];

  if (source->m_qjvarsMap != nullptr) {
    // A fresh map: the old variables are released first.
    QJObjectBase* prototype = m_pPrototype;
    FreeVars(this, false, nullptr);
    m_pPrototype = prototype;
    // Count and capacity both start at the source's number of variables before AssignVars copies
    // them in.
    m_numVars = m_varsCapacity = source->m_numVars;
    AssignVars(source, false);
  }

  // Replaces the whole word, bounding box flag included, so whatever was set in i_flags further up
  // gives way to the source's value.
  i_flags = source->i_flags;

  if (source->m_pPathInfo != nullptr) {
    SPathTimelineInfo* path = PathInfo();
    const SPathTimelineInfo& from = *source->m_pPathInfo;
    path->path_index = from.path_index;
    SetPathPosition(from.path_position);
    path->path_positionprevious = from.path_positionprevious;
    path->path_speed = from.path_speed;
    path->path_scale = from.path_scale;
    path->path_orientation = from.path_orientation;
    path->path_endaction = from.path_endaction;
    path->timeline_index = from.timeline_index;
    path->timeline_positionprevious = from.timeline_positionprevious;
    path->timeline_position = from.timeline_position;
    path->timeline_speed = from.timeline_speed;
  }

  m_pCode1 = source->m_pCode1;
  m_pCode2 = source->m_pCode2;
  // The copy plays what the source plays, from its own skeleton.
  DropSkeletons();
  if (source->SkeletonAnimationOrNull() != nullptr)
    Attach().skeletonAnimation = new CSkeletonInstance(*source->SkeletonAnimationOrNull());
  i_layer = source->i_layer;
}
