// Points, internal points and lengths of a path, the position lookup and
// drawing. Smooth paths are quadratic curves between the midpoints of
// neighbouring points, with each point as the control point, subdivided
// until the control point lies within 4 pixels of the piece's ends or the
// precision runs out.
#include "Files/Path/Path.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "Files/Base/ByteOrder.h"
#include "Files/Graphics/DrawPrimitives.h"

namespace {
constexpr float kPathNormalSpeed = 100.0f;
// Squared distance between a piece's control point and an end above which
// the piece is subdivided further.
constexpr float kPieceFlatness = 16.0f;
// One strip vertex per 4 pixels of length, up to this many.
constexpr int kMaxDrawSegments = 1 << 20;

PathPoint Midpoint(const PathPoint& a, const PathPoint& b) {
  return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f, (a.speed + b.speed) / 2.0f};
}

float SquaredDistance(const PathPoint& a, const PathPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

PathPoint AsPoint(const PathInternalPoint& point) { return {point.x, point.y, point.speed}; }

// The position at distance d along the segment from a to b.
PathPoint Between(const PathInternalPoint& a, const PathInternalPoint& b, float d) {
  const float span = b.l - a.l;
  if (span == 0.0f) return AsPoint(a);
  const float f = (d - a.l) / span;
  return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.speed + (b.speed - a.speed) * f};
}

float ReadPathF32(const uint8_t* p) { return std::bit_cast<float>(ReadU32LE(p)); }
}  // namespace

void CPath::Clear() {
  m_points.clear();
  m_internal.clear();
  m_length = 0.0f;
}

void CPath::Assign(const CPath& other) {
  m_kind = other.m_kind;
  m_closed = other.m_closed;
  m_precision = other.m_precision;
  m_points = other.m_points;
  ComputeInternal();
}

void CPath::Load(int kind, bool closed, int precision, const uint8_t* points, int count) {
  m_kind = kind;
  m_closed = closed;
  m_precision = precision;
  m_points.resize(size_t(std::max(count, 0)));
  for (size_t i = 0; i < m_points.size(); ++i) {
    const uint8_t* at = points + i * 12;
    m_points[i] = {ReadPathF32(at), ReadPathF32(at + 4), ReadPathF32(at + 8)};
  }
  ComputeInternal();
}

void CPath::AddPoint(float x, float y, float speed) { InsertPoint(GetCount(), x, y, speed); }

void CPath::InsertPoint(int index, float x, float y, float speed) {
  if (index < 0 || index > GetCount()) return;
  m_points.insert(m_points.begin() + index, PathPoint{x, y, speed});
  ComputeInternal();
}

void CPath::ChangePoint(int index, float x, float y, float speed) {
  if (index < 0 || index >= GetCount()) return;
  m_points[size_t(index)] = {x, y, speed};
  ComputeInternal();
}

void CPath::DeletePoint(int index) {
  if (index < 0 || index >= GetCount()) return;
  m_points.erase(m_points.begin() + index);
  ComputeInternal();
}

PathPoint CPath::GetPoint(int index) const {
  if (index < 0 || index >= GetCount()) return {0.0f, 0.0f, 1.0f};
  return m_points[size_t(index)];
}

void CPath::SetKind(int kind) {
  m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
  ComputeInternal();
}

void CPath::SetClosed(bool closed) {
  m_closed = closed;
  ComputeInternal();
}

void CPath::SetPrecision(int precision) {
  m_precision = std::clamp(precision, 0, kPathMaxPrecision);
  ComputeInternal();
}

// ---- internal points ----

void CPath::ComputeInternal() {
  m_internal.clear();
  if (m_kind == PATH_KIND_SMOOTH)
    ComputeCurved();
  else
    ComputeLinear();
  ComputeLength();
}

void CPath::AppendInternal(const PathPoint& point) {
  m_internal.push_back({point.x, point.y, point.speed, 0.0f});
}

void CPath::ComputeLinear() {
  for (const PathPoint& point : m_points) AppendInternal(point);
  if (m_closed && !m_points.empty()) AppendInternal(m_points.front());
}

void CPath::ComputeCurved() {
  const size_t n = m_points.size();
  if (n == 0) return;
  // A precision read from a file is kept as it was, but the subdivision
  // depth stays within the range SetPrecision allows: a larger depth on far
  // apart points would make billions of internal points.
  const int depth = std::clamp(m_precision, 0, kPathMaxPrecision);
  const auto at = [&](size_t i) -> const PathPoint& { return m_points[i % n]; };
  if (!m_closed) {
    AppendInternal(m_points.front());
    for (size_t i = 0; i + 2 < n; ++i)
      HandlePiece(depth, Midpoint(at(i), at(i + 1)), at(i + 1), Midpoint(at(i + 1), at(i + 2)));
    AppendInternal(m_points.back());
    return;
  }
  for (size_t i = 0; i < n; ++i)
    HandlePiece(depth, Midpoint(at(i), at(i + 1)), at(i + 1), Midpoint(at(i + 1), at(i + 2)));
  // Closing repeats the first internal point; at precision 0 the pieces made
  // none, and the path stays without internal points (length 0).
  if (!m_internal.empty()) m_internal.push_back(m_internal.front());
}

void CPath::HandlePiece(int depth, const PathPoint& p, const PathPoint& q, const PathPoint& r) {
  if (depth <= 0) return;
  const PathPoint m{(p.x + 2.0f * q.x + r.x) / 4.0f, (p.y + 2.0f * q.y + r.y) / 4.0f,
                    (p.speed + 2.0f * q.speed + r.speed) / 4.0f};
  if (SquaredDistance(q, p) > kPieceFlatness) HandlePiece(depth - 1, p, Midpoint(p, q), m);
  AppendInternal(m);
  if (SquaredDistance(q, r) > kPieceFlatness) HandlePiece(depth - 1, m, Midpoint(q, r), r);
}

void CPath::ComputeLength() {
  m_length = 0.0f;
  if (m_internal.empty()) return;
  m_internal[0].l = 0.0f;
  for (size_t i = 1; i < m_internal.size(); ++i) {
    const float dx = m_internal[i].x - m_internal[i - 1].x;
    const float dy = m_internal[i].y - m_internal[i - 1].y;
    m_internal[i].l = m_internal[i - 1].l + std::sqrt(dx * dx + dy * dy);
  }
  m_length = m_internal.size() < 2 ? 0.0f : m_internal.back().l;
}

// ---- positions ----

PathPoint CPath::GetPosition(float t) const {
  if (m_internal.empty()) return {0.0f, 0.0f, kPathNormalSpeed};
  if (m_internal.size() == 1 || m_length == 0.0f) return AsPoint(m_internal.front());
  t = std::clamp(t, 0.0f, 1.0f);
  if (t == 0.0f) return AsPoint(m_internal.front());
  if (t == 1.0f) return AsPoint(m_internal.back());
  // The segment starts before the first internal point (from the second to
  // the last but one) whose distance exceeds d; the distances never fall,
  // so a binary search finds the same point a scan would.
  const float d = t * m_length;
  const auto first = m_internal.begin() + 1;
  const auto last = m_internal.end() - 1;
  const auto found = std::upper_bound(
      first, last, d, [](float value, const PathInternalPoint& point) { return value < point.l; });
  const size_t s = size_t(found - m_internal.begin()) - 1;
  return Between(m_internal[s], m_internal[s + 1], d);
}

void CPath::Center(float* x, float* y) const {
  *x = 0.0f;
  *y = 0.0f;
  if (m_points.empty()) return;
  float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
  for (const PathPoint& point : m_points) {
    minX = std::min(minX, point.x);
    maxX = std::max(maxX, point.x);
    minY = std::min(minY, point.y);
    maxY = std::max(maxY, point.y);
  }
  *x = (minX + maxX) / 2.0f;
  *y = (minY + maxY) / 2.0f;
}

// ---- drawing ----

void CPath::Draw(float x, float y, bool absolute) const {
  const PathPoint start = GetPosition(0.0f);
  const float offsetX = absolute ? 0.0f : start.x;
  const float offsetY = absolute ? 0.0f : start.y;
  const float rounded = std::nearbyint(m_length * 0.25f);
  if (!(rounded >= 1.0f)) return;
  // A path from a file may be absurdly long; its strip stays drawable.
  const int segments = rounded > float(kMaxDrawSegments) ? kMaxDrawSegments : int(rounded);
  const int vertices = m_closed ? segments + 1 : segments;
  std::vector<float> xy(size_t(vertices) * 2);
  // The vertices lie at rising fractions k / vertices of the length, so the
  // segment of each is found by walking on from the one before rather than
  // by a search per vertex; each is the point GetPosition gives for it (the
  // lengths never fall, and a length that is not a number draws nothing).
  const size_t last = m_internal.size() - 1;
  size_t next = 1;  // the first internal point past the vertex
  for (int k = 0; k < vertices; ++k) {
    const float t = float(k) / float(vertices);
    PathPoint at = start;
    if (t == 1.0f) {
      at = AsPoint(m_internal.back());
    } else if (t != 0.0f) {
      const float d = t * m_length;
      while (next < last && !(d < m_internal[next].l)) ++next;
      at = Between(m_internal[next - 1], m_internal[next], d);
    }
    xy[size_t(k) * 2] = x - offsetX + at.x;
    xy[size_t(k) * 2 + 1] = y - offsetY + at.y;
  }
  DrawPrimitives_Get()->LineStrip(xy.data(), vertices);
}
