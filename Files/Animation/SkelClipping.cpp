/*
 * Cuts drawn triangles down to the part inside a clipping polygon. ClipStart poses the polygon,
 * splits it with Polygon_Triangulate and keeps the anticlockwise pieces; ClipTriangles then
 * intersects each drawn triangle with each piece and gathers the results as new vertices, texture
 * coordinates and indices. Clipping stays in force until ClipEnd is given the end slot or is
 * called without a slot. The next ClipTriangles overwrites the results, so they must be used
 * before it.
 */
#include "Files/Animation/SkelClipping.h"

#include <array>
#include <cmath>

namespace skel {

namespace {

float EdgeSide(float ax, float ay, float bx, float by, float cx, float cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Shoelace sum, positive for anticlockwise outlines; the last point joins back to the first.
float OutlineArea(const std::vector<float>& p) {
  const size_t n = p.size() / 2;
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    area += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
  }
  return area / 2;
}

// Points on the border count as inside, so a corner touching a candidate ear blocks it.
bool InsideTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
  return EdgeSide(ax, ay, bx, by, px, py) >= 0 && EdgeSide(bx, by, cx, cy, px, py) >= 0 &&
         EdgeSide(cx, cy, ax, ay, px, py) >= 0;
}

// One clipped point: position and texture coordinates.
using Point = std::array<float, 4>;

Point ClipPointBetween(const Point& a, const Point& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t,
          a[3] + (b[3] - a[3]) * t};
}

// The part of `polygon` on the inner (left) side of each edge of the
// anticlockwise triangle.
void ClipToTriangle(std::vector<Point>& polygon, const float* t, std::vector<Point>& scratch) {
  for (int e = 0; e < 3 && !polygon.empty(); ++e) {
    const float ax = t[2 * e], ay = t[2 * e + 1];
    const float bx = t[2 * ((e + 1) % 3)], by = t[2 * ((e + 1) % 3) + 1];
    scratch.clear();
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
      const Point& p = polygon[i];
      const Point& q = polygon[(i + 1) % n];
      const float dp = EdgeSide(ax, ay, bx, by, p[0], p[1]);
      const float dq = EdgeSide(ax, ay, bx, by, q[0], q[1]);
      if (dp >= 0) scratch.push_back(p);
      // The side from p to q crosses the line: dp 3 and dq -1 give t = 3 / 4, three quarters of
      // the way to q. With one value negative and the other not, the divisor cannot be zero.
      if ((dp >= 0) != (dq >= 0) && dp != dq) scratch.push_back(ClipPointBetween(p, q, dp / (dp - dq)));
    }
    polygon.swap(scratch);
  }
}

}  // namespace

std::vector<int> Polygon_Triangulate(const std::vector<float>& polygon) {
  std::vector<int> out;
  const int n = int(polygon.size() / 2);
  if (n < 3) return out;
  std::vector<int> left(size_t(n), 0);
  const bool anticlockwise = OutlineArea(polygon) >= 0;
  // Clockwise outlines are walked backwards, so the ear test below can take left turns as convex;
  // the indices still refer to the caller's points.
  for (int i = 0; i < n; ++i) left[size_t(i)] = anticlockwise ? i : n - 1 - i;
  auto X = [&](int i) { return polygon[size_t(2 * i)]; };
  auto Y = [&](int i) { return polygon[size_t(2 * i + 1)]; };
  size_t guard = 0;
  while (left.size() > 3) {
    const size_t m = left.size();
    bool cut = false;
    for (size_t k = 0; k < m; ++k) {
      const int a = left[(k + m - 1) % m], b = left[k], c = left[(k + 1) % m];
      if (EdgeSide(X(a), Y(a), X(b), Y(b), X(c), Y(c)) <= 0) continue;  // reflex or flat corner
      bool empty = true;
      for (size_t o = 0; o < m && empty; ++o) {
        const int p = left[o];
        if (p == a || p == b || p == c) continue;
        if (InsideTriangle(X(p), Y(p), X(a), Y(a), X(b), Y(b), X(c), Y(c))) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {a, b, c});
      left.erase(left.begin() + std::ptrdiff_t(k));
      cut = true;
      break;
    }
    // A self-crossing or degenerate outline has no ear: cut the first corner
    // anyway so the walk ends.
    if (!cut) {
      out.insert(out.end(), {left[m - 1], left[0], left[1]});
      left.erase(left.begin());
    }
    // Each pass removes one corner, so the loop ends by itself; the guard is a backstop.
    if (++guard > size_t(n) * 2) break;
  }
  if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
  return out;
}

void SkeletonClipping::ClipStart(const Slot& slot, const ClippingAttachment& clip, const Skeleton& skeleton) {
  // A second clipping attachment is ignored while one is in force, so the first one's end slot
  // stands.
  if (m_clipping) return;
  const int length = clip.worldVerticesLength;
  if (length < 6) return;
  std::vector<float> polygon(size_t(length), 0.0f);
  VertexAttachment_ComputeWorldVertices(clip, slot, skeleton, 0, length, polygon.data(), 0, 2);
  m_clipTriangles.clear();
  for (const int i : Polygon_Triangulate(polygon)) {
    m_clipTriangles.push_back(polygon[size_t(2 * i)]);
    m_clipTriangles.push_back(polygon[size_t(2 * i + 1)]);
  }
  // Flat pieces cover nothing and only cost time.
  std::vector<float> kept;
  for (size_t t = 0; t + 6 <= m_clipTriangles.size(); t += 6) {
    const float* p = &m_clipTriangles[t];
    // The forced cuts of a crossing outline can come out clockwise; those go too, since
    // ClipToTriangle keeps the left side of each edge and needs anticlockwise input.
    if (EdgeSide(p[0], p[1], p[2], p[3], p[4], p[5]) > 0) kept.insert(kept.end(), p, p + 6);
  }
  m_clipTriangles.swap(kept);
  // Set even when no piece was kept: ClipTriangles then yields nothing.
  m_clipping = true;
  m_endSlot = clip.endSlot;
}

void SkeletonClipping::ClipEnd(const Slot& slot) {
  if (m_clipping && m_endSlot != nullptr && slot.data == m_endSlot) ClipEnd();
}

void SkeletonClipping::ClipEnd() {
  m_clipping = false;
  m_endSlot = nullptr;
  m_clipTriangles.clear();
}

void SkeletonClipping::ClipTriangles(const float* vertices, const uint16_t* triangles, int triangleIndexCount,
                                     const float* uvs) {
  m_vertices.clear();
  m_uvs.clear();
  m_triangles.clear();
  std::vector<Point> polygon, scratch;
  for (int t = 0; t + 3 <= triangleIndexCount; t += 3) {
    for (size_t c = 0; c + 6 <= m_clipTriangles.size(); c += 6) {
      // Refilled for each piece because ClipToTriangle cuts it in place.
      polygon.clear();
      for (int k = 0; k < 3; ++k) {
        const int i = triangles[t + k];
        polygon.push_back({vertices[2 * i], vertices[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]});
      }
      // Both windings of drawn triangles clip alike: turn clockwise ones.
      if (EdgeSide(polygon[0][0], polygon[0][1], polygon[1][0], polygon[1][1], polygon[2][0], polygon[2][1]) <
          0)
        std::swap(polygon[1], polygon[2]);
      ClipToTriangle(polygon, &m_clipTriangles[c], scratch);
      if (polygon.size() < 3) continue;
      // Corners aren't shared between pieces, so this piece's indices start here. With first at
      // 65533 a three-corner piece makes 65536, over the limit, and the call ends, keeping the
      // pieces already gathered.
      const size_t first = m_vertices.size() / 2;
      // Indices are 16-bit: a piece that would pass them is left out.
      if (first + polygon.size() > 65535) return;
      for (const Point& p : polygon) {
        m_vertices.insert(m_vertices.end(), {p[0], p[1]});
        m_uvs.insert(m_uvs.end(), {p[2], p[3]});
      }
      // A triangle cut by half-planes stays convex, so a fan from its first corner fills it: five
      // corners give (0,1,2), (0,2,3), (0,3,4).
      for (size_t k = 1; k + 1 < polygon.size(); ++k)
        m_triangles.insert(m_triangles.end(),
                           {uint16_t(first), uint16_t(first + k), uint16_t(first + k + 1)});
    }
  }
}

}  // namespace skel
