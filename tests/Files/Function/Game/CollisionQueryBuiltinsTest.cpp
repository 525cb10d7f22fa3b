/*
 * Checks the collision query builtins: which instances they may find, in what order list forms
 * report them, and what they do with targets of the wrong kind. Room and UI instances are kept in
 * separate collision trees, and some queries search only the caller's side, so tests place
 * instances in both domains and ask from each. A query returns the id of a hit or -4 for none; the
 * list forms return a count and append to a list the caller supplies.
 */
#include <string>

#include "Files/Collision/CollisionTrees.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerRecords.h"
#include "tests/Files/Function/Game/GameBuiltinTestSupport.h"

namespace commands_test {
namespace {

class CollisionQueryBuiltins : public GameBuiltins {};

TEST_F(CollisionQueryBuiltins, NotmeLeavesTheCallerOutAndOtherwiseFindsIt) {
  CInstance* self = Add(kParent, 0, 0);
  EXPECT_EQ(IdOf(Call("collision_point", self, {Real(5), Real(5), Real(kParent), Real(0), Real(1)})), -4);
  // The same point and target as above with only the last argument changed to 0, so the caller
  // itself becomes the hit.
  EXPECT_EQ(IdOf(Call("collision_point", self, {Real(5), Real(5), Real(kParent), Real(0), Real(0)})),
            self->i_id);
  CInstance* second = Add(kChild, 2, 2);
  EXPECT_EQ(IdOf(Call("collision_point", self, {Real(5), Real(5), Real(kParent), Real(0), Real(1)})),
            second->i_id);
  // Without an instance self, notme has nothing to leave out and the search goes on.
  EXPECT_EQ(IdOf(Call("collision_point", nullptr, {Real(5), Real(5), Real(kParent), Real(1), Real(1)})),
            self->i_id);
}

TEST_F(CollisionQueryBuiltins, RectanglesKeepToTheCallersDomainCirclesAndPointsDoNot) {
  CInstance* self = Add(kPlain, 500, 500);
  CInstance* gui = Add(kParent, 0, 0);  // not solid: filed on the first query, in its domain
  gui->i_flags |= INSTANCE_UI_SPACE;
  // The misses below mean something only if the two instances really belong to different domains,
  // so the test stops here otherwise.
  ASSERT_NE(GetCollisionDomainForContext(self), GetCollisionDomainForContext(gui));
  const int all = -3;
  // The rectangle covers the UI instance at (0, 0), but the caller is in the room, so it is not
  // found. The line below misses for the same reason, while circle, point and ellipse reach across
  // and return it.
  EXPECT_EQ(IdOf(Call("collision_rectangle", self,
                      {Real(0), Real(0), Real(20), Real(20), Real(all), Real(0), Real(0)})),
            -4);
  EXPECT_EQ(
      IdOf(Call("collision_line", self, {Real(0), Real(0), Real(20), Real(20), Real(all), Real(0), Real(0)})),
      -4);
  EXPECT_EQ(IdOf(Call("collision_circle", self, {Real(5), Real(5), Real(3), Real(all), Real(0), Real(0)})),
            gui->i_id);
  EXPECT_EQ(IdOf(Call("collision_point", self, {Real(5), Real(5), Real(all), Real(0), Real(0)})), gui->i_id);
  EXPECT_EQ(IdOf(Call("collision_ellipse", self,
                      {Real(0), Real(0), Real(8), Real(8), Real(all), Real(0), Real(0)})),
            gui->i_id);
}

// A solid instance filed in the room tree moves to a UI layer: its entry
// moves to the UI tree, and destroying it leaves neither tree holding it
// (a stale room entry would be a freed pointer, which ASan reports).
TEST_F(CollisionQueryBuiltins, AnInstanceMovedToAUILayerLeavesTheRoomTreeForGood) {
  CInstance* inRoom = Add(kPlain, 500, 500);
  CInstance* inUI = Add(kPlain, 600, 600);
  inUI->i_flags |= INSTANCE_UI_SPACE;
  CInstance* moved = Add(kWall, 0, 0);
  const int all = -3;
  // Searches the domain of the self it is given, so asking as inRoom and as inUI tells which tree
  // holds an entry. Both callers stand at 500 or beyond, out of the rectangle's reach, and can
  // never be the hit.
  const auto rectangle = [&](CInstance* self) {
    return IdOf(Call("collision_rectangle", self,
                     {Real(0), Real(0), Real(20), Real(20), Real(all), Real(0), Real(0)}));
  };
  const auto point = [&](CInstance* self) {
    return IdOf(Call("collision_point", self, {Real(5), Real(5), Real(all), Real(0), Real(0)}));
  };
  // This first search also makes sure the instance is filed in the room tree, so that the move has
  // an old entry to take away.
  ASSERT_EQ(rectangle(inRoom), moved->i_id);
  ASSERT_EQ(rectangle(inUI), -4);

  CLayer* ui = CLayerManager::AddLayer(m_room.get(), 0, "ui", kLayerTypeUIView);
  // As layer_add_instance moves a live instance.
  CLayerManager::RemoveInstanceFromLayer(m_room.get(),
                                         CLayerManager::GetLayerFromID(m_room.get(), moved->i_layer), moved);
  CLayerManager::AddInstanceToLayer(m_room.get(), ui, moved, 0);
  ASSERT_EQ(CollisionDomainOf(moved), CollisionDomain::UI);
  moved->SetPosition(1, 1);  // what a step does: the next search refreshes its entry
  EXPECT_EQ(rectangle(inRoom), -4) << "the room tree let it go";
  EXPECT_EQ(rectangle(inUI), moved->i_id);

  Call("instance_destroy", moved, {});
  // instance_destroy leaves the instance marked; this step removes it from the room, after which
  // an entry left in a tree would point at freed memory.
  m_room->RemoveMarked(false);
  // The rectangle is asked once from each domain, and the point query, which is not bound to a
  // domain, is repeated alongside it.
  for (CInstance* self : {inRoom, inUI}) {
    SCOPED_TRACE(self == inRoom ? "room" : "UI");
    EXPECT_EQ(rectangle(self), -4);
    EXPECT_EQ(point(self), -4);
  }
}

TEST_F(CollisionQueryBuiltins, ListFormsCountAppendAndOrderFromTheReferencePoint) {
  CInstance* near = Add(kWall, 0, 0);
  CInstance* middle = Add(kWall, 40, 0);
  CInstance* far = Add(kWall, 80, 0);
  CDS_List* list = nullptr;
  // The script side knows the list by its index, while the pointer lets the test read and clear it
  // directly.
  const int index = NewList(&list);
  // The line runs from right to left: ordered, the hits come from its first point.
  EXPECT_EQ(
      Number("collision_line_list", nullptr,
             {Real(95), Real(5), Real(-5), Real(5), Real(kWall), Real(0), Real(0), Real(index), Real(1)}),
      3);
  // The line starts at x = 95, so the wall at 80 is met first, then 40, then 0: the reverse of the
  // order in which they were created.
  EXPECT_EQ(ListIds(list), (std::vector<int>{far->i_id, middle->i_id, near->i_id}));
  // List forms append, so without this the front of the list would still be a hit of the line
  // query.
  list->Clear();
  EXPECT_EQ(
      Number("collision_rectangle_list", nullptr,
             {Real(-5), Real(-5), Real(95), Real(15), Real(kWall), Real(0), Real(0), Real(index), Real(1)}),
      3);
  // The rectangle runs from -5 to 95, with its centre at x = 45, and the wall at 40 is the closest
  // to that.
  EXPECT_EQ(ListIds(list).front(), middle->i_id) << "nearest the rectangle's centre first";
  // No hit: 0, and the list keeps what it held.
  EXPECT_EQ(Number("collision_circle_list", nullptr,
                   {Real(500), Real(500), Real(3), Real(kWall), Real(0), Real(0), Real(index), Real(1)}),
            0);
  EXPECT_EQ(list->Size(), 3);
  // One hit is added to the three already held, making 4. The result is the number of hits of this
  // call, not the size of the list, as the ellipse's 3 shows again.
  EXPECT_EQ(Number("collision_point_list", nullptr,
                   {Real(45), Real(5), Real(kWall), Real(0), Real(0), Real(index), Real(0)}),
            1);
  EXPECT_EQ(list->Size(), 4);
  EXPECT_EQ(
      Number("collision_ellipse_list", nullptr,
             {Real(-5), Real(-5), Real(95), Real(15), Real(kWall), Real(0), Real(0), Real(index), Real(0)}),
      3);
}

TEST_F(CollisionQueryBuiltins, AReferenceOfAnotherKindNamesTheQuery) {
  // The target's place differs from query to query, so a row gives the numbers before it and how
  // many follow. The prefix is kept apart from the name because circle and ellipse queries, with
  // their list forms, all report as "Collision test".
  struct Case {
    const char* name;
    std::vector<double> before;  // the arguments before the target
    int after;                   // how many follow it
    const char* prefix;
  };
  CDS_List* list = nullptr;
  const int index = NewList(&list);
  const Case cases[] = {
      {"collision_point", {0, 0}, 2, "collision_point"},
      {"collision_point_list", {0, 0}, 4, "collision_point_list"},
      {"collision_rectangle", {0, 0, 1, 1}, 2, "collision_rectangle"},
      {"collision_rectangle_list", {0, 0, 1, 1}, 4, "collision_rectangle_list"},
      {"collision_circle", {0, 0, 1}, 2, "Collision test"},
      {"collision_circle_list", {0, 0, 1}, 4, "Collision test"},
      {"collision_ellipse", {0, 0, 1, 1}, 2, "Collision test"},
      {"collision_ellipse_list", {0, 0, 1, 1}, 4, "Collision test"},
      {"collision_line", {0, 0, 1, 1}, 2, "collision_line"},
      {"collision_line_list", {0, 0, 1, 1}, 4, "collision_line_list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<RValue> arguments;
    for (double number : c.before) arguments.push_back(Real(number));
    arguments.push_back(Ref(REFTYPE_SPRITE, 0));
    // In the list forms the third argument after the target is the list, so slot 2 carries a real
    // index. The plain forms have two arguments there and never reach it.
    for (int i = 0; i < c.after; ++i) arguments.push_back(Real(i == 2 ? index : 0));
    const std::string expected = std::string(c.prefix) +
                                 " being called with handle that isn't a tilemap, "
                                 "instance or object " +
                                 std::to_string(REFTYPE_SPRITE) + "\n";
    EXPECT_EQ(ErrorOf([&] { Call(c.name, nullptr, arguments); }), expected);
  }
}

TEST_F(CollisionQueryBuiltins, ArraysTryTheirElementsInOrderAndTilemapsMissUntilTilesLand) {
  // The wall is created first and also covers the point, so creation order would favour it. The
  // array names kPlain before kWall, and that order decides. The tilemap reference in front is a
  // permitted kind: it yields no hit and no error, and the search moves on to the next element.
  Add(kWall, 0, 0);
  CInstance* plain = Add(kPlain, 0, 0);
  const RValue& found = Call(
      "collision_point", nullptr,
      {Real(5), Real(5), ArrayOf({Ref(REFTYPE_TILEMAP, 3), Real(kPlain), Real(kWall)}), Real(0), Real(0)});
  EXPECT_EQ(IdOf(found), plain->i_id);
}

}  // namespace
}  // namespace commands_test
