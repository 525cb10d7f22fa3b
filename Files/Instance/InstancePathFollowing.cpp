// Following a path: the position along it advances by the path speed times
// the point speed factor, relative to the path's length and scale; the
// instance is placed at the path's point there, turned by the orientation,
// scaled and offset from where the path started. The motion values only
// carry the direction of the move: speed is 0 after every step.
#include <cmath>

#include "Files/Instance/Instance.h"
#include "Files/Path/Path.h"
#include "Files/Path/PathMain.h"

namespace {
constexpr float kPathFollowPi = 3.14159265f;  // single precision on purpose
constexpr float kNormalPointSpeed = 100.0f;

enum : int { kPathEndStop = 0, kPathEndRestart = 1, kPathEndContinue = 2, kPathEndReverse = 3 };

// The path offset (dx, dy) turned by orientation degrees and scaled.
void TurnPathOffset(const SPathTimelineInfo& info, float dx, float dy, float* x, float* y) {
  const float radians = info.path_orientation * kPathFollowPi / 180.0f;
  const float co = std::cos(radians), si = std::sin(radians);
  *x = (dx * co + dy * si) * info.path_scale;
  *y = (dy * co - dx * si) * info.path_scale;
}

CPath* FollowablePath(const SPathTimelineInfo* info) {
  if (info == nullptr) return nullptr;
  CPath* path = Path_Data(info->path_index);
  return path != nullptr && path->GetPathLength() > 0.0f ? path : nullptr;
}

// Clamped to 0 ... 1; a position that is not a number (a scale of 0 with a
// speed of 0) counts as the start.
float ClampPathPosition(float position) {
  if (!(position > 0.0f)) return 0.0f;
  return position < 1.0f ? position : 1.0f;
}
}  // namespace

void CInstance::Assign_Path(int pathIndex, float speed, float scale, float orientation, bool relative,
                            int endAction) {
  SPathTimelineInfo* info = PathInfo();
  info->path_index = pathIndex;
  if (pathIndex < 0) return;
  CPath* path = FollowablePath(info);
  if (path == nullptr) {
    info->path_index = -1;
    return;
  }
  const float start = speed < 0.0f ? 1.0f : 0.0f;
  info->path_speed = speed;
  info->path_position = start;
  info->path_positionprevious = start;
  info->path_scale = scale;
  if (scale < 0.0f) {
    info->path_index = -1;
    return;
  }
  info->path_orientation = orientation;
  info->path_endaction = endAction;
  if (relative) {
    info->path_xstart = i_x;
    info->path_ystart = i_y;
    return;
  }
  const PathPoint first = path->GetPosition(start);
  SetPosition(first.x, first.y);
  const PathPoint origin = path->GetPosition(0.0f);
  info->path_xstart = origin.x;
  info->path_ystart = origin.y;
}

bool CInstance::Adapt_Path() {
  SPathTimelineInfo* info = m_pPathInfo;
  CPath* path = FollowablePath(info);
  if (path == nullptr) return false;
  const float factor = path->GetPosition(info->path_position).speed;
  float position = ClampPathPosition(info->path_position +
                                     info->path_speed * factor /
                                         (kNormalPointSpeed * info->path_scale * path->GetPathLength()));
  info->path_position = position;

  bool ended = false;
  const bool atStart = position == 0.0f, atEnd = position == 1.0f;
  if (atStart || atEnd) {
    ended = info->path_speed != 0.0f;
    const bool backwardsPastStart = atStart && info->path_speed < 0.0f;
    const bool forwardsPastEnd = atEnd && info->path_speed > 0.0f;
    switch (info->path_endaction) {
      case kPathEndStop:
        if (backwardsPastStart || forwardsPastEnd) SetPathIndex(-1);
        break;
      case kPathEndRestart:
        if (backwardsPastStart) info->path_position = 1.0f;
        if (forwardsPastEnd) info->path_position = 0.0f;
        break;
      case kPathEndContinue:
        if (backwardsPastStart || forwardsPastEnd) {
          const PathPoint from = path->GetPosition(0.0f), to = path->GetPosition(1.0f);
          float dx = 0.0f, dy = 0.0f;
          TurnPathOffset(*info, to.x - from.x, to.y - from.y, &dx, &dy);
          const float sign = forwardsPastEnd ? 1.0f : -1.0f;
          info->path_xstart += sign * dx;
          info->path_ystart += sign * dy;
          info->path_position = forwardsPastEnd ? 0.0f : 1.0f;
        }
        break;
      case kPathEndReverse:
        if (backwardsPastStart) {
          info->path_position = -position;
          info->path_speed = -info->path_speed;
        }
        if (forwardsPastEnd) {
          info->path_position = 2.0f - position;
          info->path_speed = -info->path_speed;
        }
        break;
      default:
        info->path_index = -1;
        info->path_position = 1.0f;
        break;
    }
    position = info->path_position;
  }

  const PathPoint at = path->GetPosition(position), origin = path->GetPosition(0.0f);
  float dx = 0.0f, dy = 0.0f;
  TurnPathOffset(*info, at.x - origin.x, at.y - origin.y, &dx, &dy);
  const float targetX = dx + info->path_xstart, targetY = dy + info->path_ystart;
  SetHspeed(targetX - i_x);
  SetVspeed(targetY - i_y);
  if (i_speed != 0.0f) {
    i_speed = 0.0f;
    Compute_Speed2();
  }
  SetPosition(targetX, targetY);
  return ended;
}
