/*
 * Runs the event passes of a step: step events, alarms, timelines, time sources, and the room and
 * view border events. Step, alarm and border passes reach their instances through WalkListed and
 * the objects listed for the event; timelines walk the room's active instances instead, since a
 * timeline belongs to the instance. The passes share the creation counter: taking a stamp raises
 * it, so what an event creates waits for a later stamp. HandleOther tests against the room first,
 * then HandleViews tests against shapes taken from the views.
 */
#include "Files/Step/EventPhases.h"

#include "Files/Event/EventDispatch.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/Event.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/StepHooks.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/TimeLine/TimeLineTable.h"

namespace {

constexpr int kAlarmCount = kInstanceAlarmCount;
constexpr int OTHER_OUTSIDE_ROOM = 0;
constexpr int OTHER_INTERSECT_BOUNDARY = 1;
// View i uses subtype 40 + i here and 50 + i for its boundary, so more than ten views would make
// the two ranges overlap.
constexpr int OTHER_OUTSIDE_VIEW = 40;
constexpr int OTHER_VIEW_BOUNDARY = 50;
// Boundary and view tests leave UI-layer instances alone as well.
constexpr uint32_t kBoundarySkip = INSTANCE_EVENT_SKIP | INSTANCE_UI_SPACE;

// Returns the value before the increment: with the counter at 100 the stamp is 100, and an
// instance numbered 101 is left out of the pass.
int64_t TakeStamp() { return CInstance::ms_CurrentCreateCounter++; }

// Calls visit(instance) for every instance of every object listed for the
// event that passes the mask and existed when the pass took its stamp. The
// next node is read first: an event may destroy its instance.
template <typename Visit>
void WalkListed(int type, int subtype, int64_t stamp, uint32_t skip, Visit visit) {
  const int count = obj_numb_event[type][subtype];
  const int32_t* objects = obj_has_event[type][subtype].objects;
  for (int i = 0; i < count; ++i) {
    CObjectKZ* object = Object_Data(objects[i]);
    if (object == nullptr) continue;
    for (InstanceListNode* node = object->m_Instances.head(); node != nullptr;) {
      InstanceListNode* next = node->next;
      CInstance* instance = node->item;
      // The flags are read as the walk arrives, so an instance that an earlier event of the same
      // pass marked is already passed over.
      if ((instance->i_flags & skip) == 0 && instance->i_createcounter <= stamp) visit(instance);
      node = next;
    }
  }
}

// ---- timelines ----

void RunMoments(CInstance* instance, int timeline, int from, int to, int direction) {
  // The moment at from runs and the one at to doesn't, in either direction; equal ends run
  // nothing.
  for (int i = from; direction > 0 ? i < to : i > to; i += direction)
    Perform_Event_TimeLine(instance, instance, timeline, i);
}

void AdvanceTimeLine(CInstance* instance, const CTimeLine* timeline, int index) {
  SPathTimelineInfo* info = instance->m_pPathInfo;
  const float pos = info->timeline_position;
  const float speed = info->timeline_speed;
  if (speed > 0) {
    // The range stops short of pos + speed: at 8 with speed 5 a moment at 10 runs, while one at 13
    // waits for the next step.
    RunMoments(instance, index, timeline->FindLarger(pos), timeline->FindLarger(double(pos) + speed), 1);
  } else if (speed < 0) {
    // The moments in (pos + speed, pos], newest first: the mirror of the
    // forward range, so a timeline played backwards runs each moment once.
    const int last = timeline->FindSmaller(pos);
    // Take moments at 0, 10 and 20, pos 20 and speed -5: stop moves from 2 to 1, as 20 is above 15
    // and 10 isn't, so only the moment at 20 runs.
    int stop = last;
    while (stop >= 0 && timeline->GetStep(stop) > double(pos) + speed) --stop;
    RunMoments(instance, index, last, stop, -1);
  } else {
    // At speed 0 a position moved by other code still runs what it passed: from 10 to 20, the
    // moments from 10 up to but not including 20. Moved backwards, it runs nothing.
    RunMoments(instance, index, timeline->FindLarger(info->timeline_positionprevious),
               timeline->FindLarger(pos), 1);
  }
  // A moment may have ended the instance's record; the position still goes somewhere.
  info = instance->PathInfo();
  // A moment that set the position itself wins; the speed is added only when the position is
  // unchanged.
  if (info->timeline_position == pos) info->timeline_position = pos + speed;
  info->timeline_positionprevious = pos;
  if (!instance->Is(INSTANCE_TIMELINE_LOOP)) return;
  const float lastStep = static_cast<float>(timeline->GetStep(timeline->GetCount() - 1));
  // Landing exactly on the last moment doesn't wrap: this step's range left it out, so it has to
  // run in the next. With the last at 30, 28 + 5 goes to 0, not 3. Landing on 0 backwards waits in
  // the same way.
  if (speed >= 0 && info->timeline_position > lastStep) info->timeline_position = 0;
  if (speed < 0 && info->timeline_position < 0) info->timeline_position = lastStep;
}

// ---- the other events ----

bool HasSpriteOrMask(const CInstance* instance) {
  return Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex);
}

// The reference points into the instance, so the tests finish with the box before an event gets
// the chance to move it.
const InstanceBox& CurrentBox(CInstance* instance) {
  if (instance->Is(INSTANCE_BBOX_DIRTY)) instance->Compute_BoundingBox(false);
  return instance->i_bbox;
}

// A visible view's box in the room, and with a camera its four edges.
struct ViewShape {
  bool visible = false;
  bool camera = false;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  float corner[4][2] = {};
  float edge[4][2] = {};

  // Negative inside the view, positive beyond edge k.
  float Side(int k, float x, float y) const {
    // A cross product with the edge from corner k to the next. The sign relies on corners going
    // round as 0,0, then 0,100, 100,100 and 100,0: against the first edge, x = 5 gives -500 and x
    // = -5 gives 500.
    return (y - corner[k][1]) * edge[k][0] - (x - corner[k][0]) * edge[k][1];
  }
  bool BoxBeside(float left, float top, float right, float bottom) const {
    return float(minX) > right || left > float(maxX) || float(minY) > bottom || top > float(maxY);
  }
  // Some edge has all four box corners on or beyond it.
  bool BoxBeyondAnEdge(const InstanceBox& b) const {
    // Needed for a turned view, whose bounds take in corners it doesn't show. With view corners
    // 50,0, 0,50, 50,100 and 100,50, a box from 0,0 to 10,10 lies within the bounds yet beyond the
    // first edge.
    for (int k = 0; k < 4; ++k) {
      if (Side(k, b.left, b.top) >= 0 && Side(k, b.right, b.top) >= 0 && Side(k, b.right, b.bottom) >= 0 &&
          Side(k, b.left, b.bottom) >= 0)
        return true;
    }
    return false;
  }
  bool BoxWhollyInside(const InstanceBox& b) const {
    for (int k = 0; k < 4; ++k) {
      if (Side(k, b.left, b.top) > 0 || Side(k, b.right, b.top) > 0 || Side(k, b.right, b.bottom) > 0 ||
          Side(k, b.left, b.bottom) > 0)
        return false;
    }
    return true;
  }
};

ViewShape ShapeOf(const CViewKZ& view) {
  ViewShape shape;
  shape.visible = view.visible;
  if (!view.visible) return shape;
  ViewCornersSource corners = Step_ViewCornersSource();
  if (view.cameraID < 0 || corners == nullptr || !corners(view.cameraID, shape.corner)) return shape;
  shape.camera = true;
  float minX = shape.corner[0][0], maxX = minX, minY = shape.corner[0][1], maxY = minY;
  for (int k = 0; k < 4; ++k) {
    const float* c = shape.corner[k];
    const float* n = shape.corner[(k + 1) % 4];
    shape.edge[k][0] = n[0] - c[0];
    shape.edge[k][1] = n[1] - c[1];
    if (c[0] < minX) minX = c[0];
    if (c[0] > maxX) maxX = c[0];
    if (c[1] < minY) minY = c[1];
    if (c[1] > maxY) maxY = c[1];
  }
  shape.minX = static_cast<int>(minX);
  shape.maxX = static_cast<int>(maxX);
  shape.minY = static_cast<int>(minY);
  shape.maxY = static_cast<int>(maxY);
  return shape;
}

bool OutsideView(const ViewShape& view, CInstance* instance) {
  if (HasSpriteOrMask(instance)) {
    const InstanceBox& b = CurrentBox(instance);
    if (view.BoxBeside(b.left, b.top, b.right, b.bottom)) return true;
    return view.camera && view.BoxBeyondAnEdge(b);
  }
  const float x = instance->i_x, y = instance->i_y;
  if (view.BoxBeside(x, y, x, y)) return true;
  if (!view.camera) return false;
  for (int k = 0; k < 4; ++k) {
    if (view.Side(k, x, y) > 0) return true;
  }
  return false;
}

bool OnViewBoundary(const ViewShape& view, CInstance* instance) {
  if (!HasSpriteOrMask(instance)) return false;
  const InstanceBox& b = CurrentBox(instance);
  if (view.BoxBeside(b.left, b.top, b.right, b.bottom)) return false;
  if (!view.camera)
    return !(float(view.maxX) > b.right && b.left > float(view.minX) && float(view.maxY) > b.bottom &&
             b.top > float(view.minY));
  return !view.BoxBeyondAnEdge(b) && !view.BoxWhollyInside(b);
}

bool OutsideRoom(const CRoom& room, CInstance* instance) {
  const float width = float(room.m_width), height = float(room.m_height);
  if (HasSpriteOrMask(instance)) {
    const InstanceBox& b = CurrentBox(instance);
    return b.right < 0 || b.left > width || b.bottom < 0 || b.top > height;
  }
  return instance->i_x < 0 || instance->i_x > width || instance->i_y < 0 || instance->i_y > height;
}

// One side over the edge is enough, so a box wholly outside passes as well: in a room 640 wide,
// 630 to 650 crosses without being outside.
bool CrossesRoomEdge(const CRoom& room, CInstance* instance) {
  const float width = float(room.m_width), height = float(room.m_height);
  if (HasSpriteOrMask(instance)) {
    const InstanceBox& b = CurrentBox(instance);
    return b.left < 0 || b.right > width || b.top < 0 || b.bottom > height;
  }
  return instance->i_x < 0 || instance->i_x > width || instance->i_y < 0 || instance->i_y > height;
}

void HandleViews(const CRoom& room) {
  ViewShape views[kRoomViewCount];
  // The shapes are taken before the first event, so a camera moved by one counts only from the
  // next call.
  for (int i = 0; i < kRoomViewCount; ++i) views[i] = ShapeOf(room.m_Views[i]);
  int64_t stamp = TakeStamp();
  for (int i = 0; i < kRoomViewCount; ++i) {
    if (!views[i].visible) continue;
    WalkListed(EVENT_OTHER, OTHER_OUTSIDE_VIEW + i, stamp, kBoundarySkip, [&](CInstance* instance) {
      if (OutsideView(views[i], instance))
        Perform_Event(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_VIEW + i);
    });
  }
  // The second stamp lets instances made by the outside-view events take part in the boundary
  // pass.
  stamp = TakeStamp();
  for (int i = 0; i < kRoomViewCount; ++i) {
    if (!views[i].visible) continue;
    WalkListed(EVENT_OTHER, OTHER_VIEW_BOUNDARY + i, stamp, kBoundarySkip, [&](CInstance* instance) {
      if (OnViewBoundary(views[i], instance))
        Perform_Event(instance, instance, EVENT_OTHER, OTHER_VIEW_BOUNDARY + i);
    });
  }
}

}  // namespace

void HandleStep(int kind) {
  EventRuns runs(EVENT_STEP, kind);
  WalkListed(EVENT_STEP, kind, TakeStamp(), INSTANCE_EVENT_SKIP,
             [&runs](CInstance* instance) { runs.Perform(instance); });
}

void HandleAlarm() {
  // One stamp covers all alarms, so an instance made by alarm 0's event doesn't have its alarm 3
  // counted down in this call.
  const int64_t stamp = TakeStamp();
  for (int alarm = 0; alarm < kAlarmCount; ++alarm) {
    WalkListed(EVENT_ALARM, alarm, stamp, INSTANCE_EVENT_SKIP, [alarm](CInstance* instance) {
      int32_t& timer = instance->i_timer[alarm];
      // A timer of 1 drops to 0 and fires; one left at 0 drops to -1 without firing again, and a
      // negative one rests.
      if (timer >= 0) --timer;
      if (timer == 0) Perform_Event(instance, instance, EVENT_ALARM, alarm);
    });
  }
}

void HandleTimeLine() {
  if (Run_Room == nullptr) return;
  const int64_t stamp = TakeStamp();
  for (CInstance* instance = Run_Room->m_Active.first(); instance != nullptr;) {
    CInstance* next = instance->m_pRoomNext;
    if ((instance->i_flags & INSTANCE_EVENT_SKIP) == 0 && instance->i_createcounter <= stamp &&
        instance->Is(INSTANCE_TIMELINE_RUNNING) && instance->m_pPathInfo != nullptr) {
      const int index = instance->m_pPathInfo->timeline_index;
      const CTimeLine* timeline = index >= 0 ? TimeLine_Data(index) : nullptr;
      if (timeline != nullptr && timeline->GetCount() > 0) AdvanceTimeLine(instance, timeline, index);
    }
    instance = next;
  }
}

void HandleTimeSources() {
  if (Step_Hooks().timeSources != nullptr) Step_Hooks().timeSources();
}

void HandleOther() {
  if (Run_Room == nullptr) return;
  const CRoom& room = *Run_Room;
  WalkListed(EVENT_OTHER, OTHER_OUTSIDE_ROOM, TakeStamp(), INSTANCE_EVENT_SKIP, [&room](CInstance* instance) {
    if (!OutsideRoom(room, instance)) {
      instance->i_flags &= ~INSTANCE_OUTSIDE_ROOM;
      return;
    }
    // The flag limits the event to once per departure, and being found inside again rearms it. The
    // boundary event below has no such flag and runs on each pass that finds the edge crossed.
    if (!instance->Is(INSTANCE_OUTSIDE_ROOM))
      Perform_Event(instance, instance, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
    // Set even if the event moved the instance back inside; the next pass then clears it.
    instance->i_flags |= INSTANCE_OUTSIDE_ROOM;
  });
  WalkListed(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, TakeStamp(), kBoundarySkip, [&room](CInstance* instance) {
    if (CrossesRoomEdge(room, instance))
      Perform_Event(instance, instance, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
  });
  if (!room.m_enableViews) {
    // The view passes still take their stamps.
    CInstance::ms_CurrentCreateCounter += 2;
    return;
  }
  HandleViews(room);
}
