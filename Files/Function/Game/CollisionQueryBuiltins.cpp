// The collision queries: which instance (or tilemap) of a target lies at a
// point, or touches a rectangle, a circle, an ellipse or a segment. Single
// forms give the first hit or noone; list forms append every hit to a
// ds_list, nearest the shape's reference point first when ordered, and give
// the number of hits. Rectangle and line queries keep to the caller's
// collision domain; point, circle and ellipse queries do not.
#include "Files/Code/ArgReaders.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Collision/CollisionTrees.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Common/BuiltinResult.h"
#include "Files/Function/Game/CollisionTargets.h"
#include "Files/Function/Game/GameBuiltins.h"
#include "Files/Function/Game/TilemapCollision.h"
#include "Files/GameFlow/InstanceQueries.h"
#include "Files/Instance/Instance.h"

namespace {

enum class Shape { kPoint, kRectangle, kEllipse, kLine };

// One query: the shape (a point uses x1, y1), the flags and whom to leave out.
struct Query {
  Shape shape;
  // Opposite corners for a rectangle or ellipse, the two ends for a line; x2 and y2 stay zero for
  // a point.
  float x1, y1, x2, y2;
  bool precise;
  bool notme;  // already false when self is no instance
  CInstance* self;
  // Filled in for rectangles and lines only; RoomCommand passes it on for no other shape.
  CollisionDomain domain;
};

// Tests one tilemap against the shape. Self, notme and the domain play no part here, and a point
// query doesn't pass on precise either.
bool TilemapHit(const Query& q, int tilemap) {
  switch (q.shape) {
    case Shape::kPoint:
      return Tilemap_PointPlace(q.x1, q.y1, tilemap, nullptr);
    case Shape::kRectangle:
      return Tilemap_CollisionRect(q.x1, q.y1, q.x2, q.y2, tilemap, nullptr, q.precise);
    case Shape::kEllipse:
      return Tilemap_CollisionEllipse(q.x1, q.y1, q.x2, q.y2, tilemap, nullptr, q.precise);
    case Shape::kLine:
      return Tilemap_CollisionLine(q.x1, q.y1, q.x2, q.y2, tilemap, nullptr, q.precise);
  }
  return false;
}

// Serves both forms: Single passes no list and uses the returned instance, while List passes one
// and reads the hits from there, ignoring the return value.
CInstance* RoomCommand(const Query& q, int target, CDS_List* hits) {
  switch (q.shape) {
    case Shape::kPoint:
      return Command_CollisionPoint(q.self, q.x1, q.y1, target, q.precise, q.notme, hits);
    case Shape::kRectangle:
      return Command_CollisionRectangle(q.self, q.x1, q.y1, q.x2, q.y2, q.domain, target, q.precise, q.notme,
                                        hits);
    case Shape::kEllipse:
      return Command_CollisionEllipse(q.self, q.x1, q.y1, q.x2, q.y2, target, q.precise, q.notme, hits);
    case Shape::kLine:
      return Command_CollisionLine(q.self, q.x1, q.y1, q.x2, q.y2, q.domain, target, q.precise, q.notme,
                                   hits);
  }
  return nullptr;
}

// The point list forms order by: the point, the shape's centre, or the
// line's first point.
void ReferencePoint(const Query& q, float& x, float& y) {
  // Points and lines keep their first point. A rectangle from (0, 0) to (10, 20) is measured from
  // (5, 10), and a circle, stored as its square, gets its own centre back.
  x = q.x1, y = q.y1;
  if (q.shape == Shape::kRectangle || q.shape == Shape::kEllipse)
    x = (q.x1 + q.x2) / 2, y = (q.y1 + q.y2) / 2;
}

// The target at targetIndex, then prec and notme; the list and ordered flag
// follow for the list forms.
Query ReadQuery(Shape shape, CInstance* self, RValue* a, int targetIndex) {
  Query q{shape, 0, 0, 0, 0, false, false, self, CollisionDomain{}};
  q.x1 = QJGetFloat(a, 0), q.y1 = QJGetFloat(a, 1);
  if (shape != Shape::kPoint) q.x2 = QJGetFloat(a, 2), q.y2 = QJGetFloat(a, 3);
  // Flags are found relative to the target, whose index is 2 for points, 3 for circles and 4 for
  // the other shapes; precise is therefore argument 3, 4 or 5.
  q.precise = QJGetBool(a, targetIndex + 1);
  // Without a calling instance there is nobody to leave out, so the flag is dropped whatever the
  // script passed.
  q.notme = QJGetBool(a, targetIndex + 2) && self != nullptr && self->m_kind == OBJECT_KIND_INSTANCE;
  if (shape == Shape::kRectangle || shape == Shape::kLine) q.domain = GetCollisionDomainForContext(self);
  return q;
}

// The circle forms are the ellipse forms over the circle's square.
Query ReadCircle(CInstance* self, RValue* a) {
  // Read as a point so that argument 2, the radius, isn't taken for x2; the shape is changed once
  // the shared arguments are in.
  Query q = ReadQuery(Shape::kPoint, self, a, 3);
  const float r = QJGetFloat(a, 2);
  q.shape = Shape::kEllipse;
  // The far corner is set first, while x1 and y1 still hold the centre: centre 100 with radius 10
  // gives x2 110, then x1 90. In the other order x2 would end at 100.
  q.x2 = q.x1 + r, q.y2 = q.y1 + r;
  q.x1 -= r, q.y1 -= r;
  return q;
}

void Single(RValue& result, const Query& q, RValue* target, const char* errorFormat) {
  // Stays as it is when no target is hit, so a miss goes through the same conversion as a hit.
  int64_t hit = kNooneInstancePayload;
  // Returning true ends the walk over the targets, which makes the first hit the result; false
  // moves on to the next one.
  ForEachCollisionTarget(target, errorFormat, [&](const CollisionTarget& element) {
    if (element.tilemap) {
      if (!TilemapHit(q, element.value)) return false;
      // The tilemap's own reference is given back, not an instance.
      hit = element.payload;
      return true;
    }
    CInstance* found = RoomCommand(q, element.value, nullptr);
    if (found == nullptr) return false;
    // The type tag fills the upper 32 bits and the id the lower. The unsigned cast keeps a
    // negative id from spreading its sign over the tag.
    hit = (int64_t{REFTYPE_INSTANCE} << 32) | uint32_t(found->i_id);
    return true;
  });
  FREE_RValue(&result);
  // Splits the payload again into its tag and its id.
  RValue_SetRef(&result, uint32_t(uint64_t(hit) >> 32), int32_t(hit));
}

void List(RValue& result, const Query& q, RValue* a, int targetIndex, const char* errorFormat) {
  // The list comes right after notme: argument 5 for a point, 6 for a circle, 7 for the other
  // shapes.
  CDS_List* list = F_DsListGetCDS(QJGetInt32(a, targetIndex + 3));
  // Without a list no test is run and the result is left untouched.
  if (list == nullptr) return;
  const bool ordered = QJGetBool(a, targetIndex + 4);
  // Hits gather in a temporary list, so they are ordered among themselves and items already in the
  // script's list keep their place.
  CDS_List hits;
  ForEachCollisionTarget(&a[targetIndex], errorFormat, [&](const CollisionTarget& element) {
    if (!element.tilemap) {
      RoomCommand(q, element.value, &hits);
    } else if (TilemapHit(q, element.value)) {
      // Tilemap hits go in as references and instance hits as pointers; HitOf tells them apart by
      // value kind when the results are moved over.
      AppendReference(&hits, element.payload);
    }
    // Never stops early, because a list form wants the hits of every target.
    return false;
  });
  // Counts the hits of this call alone, not the size of the script's list.
  const int count = hits.Size();
  float x, y;
  ReferencePoint(q, x, y);
  AppendCollisionResults(&hits, list, ordered, x, y);
  SetRealResult(result, count);
}

constexpr const char* kEllipseError =
    "Collision test being called with handle that isn't a tilemap, instance or object %d\n";

GAME_BUILTIN(F_CollisionPoint) {
  PaddedArguments<5> a(argumentCount, arguments);
  // The target is passed beside the query, which doesn't hold it: it may stand for several
  // elements, each tested with the same shape.
  Single(result, ReadQuery(Shape::kPoint, self, a, 2), &a[2],
         "collision_point being called with handle that isn't a tilemap, instance or object %d\n");
}

GAME_BUILTIN(F_CollisionPointList) {
  PaddedArguments<7> a(argumentCount, arguments);
  List(result, ReadQuery(Shape::kPoint, self, a, 2), a, 2,
       "collision_point_list being called with handle that isn't a tilemap, instance or object %d\n");
}

GAME_BUILTIN(F_CollisionRectangle) {
  PaddedArguments<7> a(argumentCount, arguments);
  Single(result, ReadQuery(Shape::kRectangle, self, a, 4), &a[4],
         "collision_rectangle being called with handle that isn't a tilemap, instance or object %d\n");
}

GAME_BUILTIN(F_CollisionRectangleList) {
  PaddedArguments<9> a(argumentCount, arguments);
  List(result, ReadQuery(Shape::kRectangle, self, a, 4), a, 4,
       "collision_rectangle_list being called with handle that isn't a tilemap, instance or object %d\n");
}

GAME_BUILTIN(F_CollisionCircle) {
  PaddedArguments<6> a(argumentCount, arguments);
  // One radius replaces the second corner's two coordinates, which puts the target at 3 instead of
  // 4.
  Single(result, ReadCircle(self, a), &a[3], kEllipseError);
}

GAME_BUILTIN(F_CollisionCircleList) {
  PaddedArguments<8> a(argumentCount, arguments);
  List(result, ReadCircle(self, a), a, 3, kEllipseError);
}

GAME_BUILTIN(F_CollisionEllipse) {
  PaddedArguments<7> a(argumentCount, arguments);
  Single(result, ReadQuery(Shape::kEllipse, self, a, 4), &a[4], kEllipseError);
}

GAME_BUILTIN(F_CollisionEllipseList) {
  PaddedArguments<9> a(argumentCount, arguments);
  List(result, ReadQuery(Shape::kEllipse, self, a, 4), a, 4, kEllipseError);
}

GAME_BUILTIN(F_CollisionLine) {
  PaddedArguments<7> a(argumentCount, arguments);
  Single(result, ReadQuery(Shape::kLine, self, a, 4), &a[4],
         "collision_line being called with handle that isn't a tilemap, instance or object %d\n");
}

GAME_BUILTIN(F_CollisionLineList) {
  PaddedArguments<9> a(argumentCount, arguments);
  // The order of the two ends matters when the list is ordered, as distances are taken from the
  // first.
  List(result, ReadQuery(Shape::kLine, self, a, 4), a, 4,
       "collision_line_list being called with handle that isn't a tilemap, instance or object %d\n");
}

}  // namespace

// Each list form takes two arguments more than its single form, the list and the ordered flag, and
// each count matches the PaddedArguments size in the handler.
void InitCollisionQueryFunctions() {
  Function_Add("collision_point", F_CollisionPoint, 5, true);
  Function_Add("collision_point_list", F_CollisionPointList, 7, true);
  Function_Add("collision_rectangle", F_CollisionRectangle, 7, true);
  Function_Add("collision_rectangle_list", F_CollisionRectangleList, 9, true);
  Function_Add("collision_circle", F_CollisionCircle, 6, true);
  Function_Add("collision_circle_list", F_CollisionCircleList, 8, true);
  Function_Add("collision_ellipse", F_CollisionEllipse, 7, true);
  Function_Add("collision_ellipse_list", F_CollisionEllipseList, 9, true);
  Function_Add("collision_line", F_CollisionLine, 7, true);
  Function_Add("collision_line_list", F_CollisionLineList, 9, true);
}
