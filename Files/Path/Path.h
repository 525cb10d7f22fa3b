// A path resource: points with a position and a speed factor (100 is normal
// speed), joined straight or smoothed through the midpoints between points,
// open or closed. Positions along the path are read from the internal
// points, a polyline derived from the points and recomputed at once by every
// change (nothing is computed lazily), each carrying its distance from the
// start.
#pragma once

#include <cstdint>
#include <vector>

struct PathPoint {
  float x = 0.0f;
  float y = 0.0f;
  float speed = 0.0f;
};

struct PathInternalPoint {
  float x, y, speed;
  float l;  // polyline length from the first internal point
};

enum : int { PATH_KIND_STRAIGHT = 0, PATH_KIND_SMOOTH = 1 };
constexpr int kPathMaxPrecision = 8;

class CPath {
 public:
  CPath() = default;

  // Drops the points; kind, closed and precision stay.
  void Clear();
  // Kind, closed, precision and points of other.
  void Assign(const CPath& other);
  // Kind, closed, precision and points of a chunk record whose points the
  // caller has bounds-checked; the precision is kept as read.
  void Load(int kind, bool closed, int precision, const uint8_t* points, int count);

  void AddPoint(float x, float y, float speed);
  // Before index, for 0 <= index <= count; otherwise nothing happens.
  void InsertPoint(int index, float x, float y, float speed);
  // Nothing happens for an index outside the points.
  void ChangePoint(int index, float x, float y, float speed);
  void DeletePoint(int index);
  // (0, 0) with speed 1 for an index outside the points.
  PathPoint GetPoint(int index) const;

  // 0 straight, 1 smooth; any other value is straight.
  void SetKind(int kind);
  void SetClosed(bool closed);
  // Clamped to 0 ... kPathMaxPrecision.
  void SetPrecision(int precision);

  // The position at fraction t of the length (t clamped to 0 ... 1); (0, 0)
  // speed 100 without internal points, the first internal point with one or
  // with a length of 0.
  PathPoint GetPosition(float t) const;
  float XPosition(float t) const { return GetPosition(t).x; }
  float YPosition(float t) const { return GetPosition(t).y; }
  float Speed(float t) const { return GetPosition(t).speed; }
  // Centre of the points' bounding box; (0, 0) without points.
  void Center(float* x, float* y) const;

  void Reverse();
  // Mirrored about the vertical (Mirror) or horizontal (Flip) line through the centre.
  void Mirror();
  void Flip();
  void Shift(float dx, float dy);
  // Degrees; positive turns counter-clockwise on screen (y points down).
  void Rotate(float angle);
  void Scale(float sx, float sy);
  // Copies of other's points at the end; null changes nothing.
  void Append(const CPath* other);

  // A line strip through the path, offset so that its start lies at (x, y)
  // unless absolute; nothing for a path shorter than 2 pixels.
  void Draw(float x, float y, bool absolute) const;

  float GetPathLength() const { return m_length; }
  int GetCount() const { return int(m_points.size()); }
  int GetKind() const { return m_kind; }
  bool GetClosed() const { return m_closed; }
  int GetPrecision() const { return m_precision; }
  const std::vector<PathInternalPoint>& InternalPoints() const { return m_internal; }

 private:
  void ComputeInternal();
  void ComputeLinear();
  void ComputeCurved();
  void HandlePiece(int depth, const PathPoint& p, const PathPoint& q, const PathPoint& r);
  void AppendInternal(const PathPoint& point);
  void ComputeLength();
  // Every point moved by (dx, dy) without recomputing.
  void ShiftPoints(float dx, float dy);
  // transform(point, a, b) on every point relative to the centre, then recomputed.
  void AboutCentre(float a, float b, void (*transform)(PathPoint& point, float a, float b));

  std::vector<PathPoint> m_points;
  std::vector<PathInternalPoint> m_internal;
  int32_t m_kind = PATH_KIND_STRAIGHT;
  bool m_closed = true;
  int32_t m_precision = 4;
  float m_length = 0.0f;
};
