#include <functional>
#include <string>

#include "tests/Files/Function/Game/GameBuiltinTestSupport.h"

namespace commands_test {
namespace {

class MoveAndCollide : public GameBuiltins {
 protected:
  // The ids of the result array (empty for any other result).
  static std::vector<int> Hits(const RValue& result) {
    std::vector<int> ids;
    EXPECT_EQ(result.Kind(), VALUE_ARRAY);
    if (result.Kind() != VALUE_ARRAY) return ids;
    for (int i = 0; i < result.pRefArray->m_length; ++i)
      ids.push_back(int32_t(result.pRefArray->m_Array[i].v64));
    return ids;
  }
};

TEST_F(MoveAndCollide, AFreeMoveTakesFourEqualSubStepsAndMeetsNothing) {
  CInstance* self = Add(kPlain, 0, 0);
  std::vector<float> placed;
  const RValue& result = Call("move_and_collide", self, {Real(10), Real(0), Real(kWall)});
  EXPECT_EQ(self->i_x, 10.0f);
  EXPECT_EQ(self->i_y, 0.0f);
  EXPECT_TRUE(Hits(result).empty());
  // Four sub-steps of 2.5: a cap of 2.5 on x with a wall far away stops at the first.
  self->SetPosition(0, 0);
  Call("move_and_collide", self,
       {Real(10), Real(0), Real(kWall), Real(4), Real(0), Real(0), Real(2.5), Real(-1)});
  EXPECT_EQ(self->i_x, 2.5f);
}

TEST_F(MoveAndCollide, AWallIsReportedOnceAndStopsOrDeflectsTheMove) {
  CInstance* self = Add(kPlain, 0, 0);
  CInstance* wall = Add(kWall, 15, -100);
  wall->SetImageScaleY(30);  // a tall wall: no slide gets past it
  wall->Compute_BoundingBox(true);
  const RValue& result = Call("move_and_collide", self, {Real(10), Real(0), Real(kWall)});
  EXPECT_EQ(Hits(result), std::vector<int>{wall->i_id});
  EXPECT_LT(self->i_x, 5.01f) << "never into the wall";
  EXPECT_GE(self->i_x, 2.5f) << "the free sub-steps were taken";
  // An array target takes the placement test's element walk, to the same end.
  const float single = self->i_x;
  self->SetPosition(0, 0);
  const RValue& listed =
      Call("move_and_collide", self, {Real(10), Real(0), ArrayOf({Ref(REFTYPE_TILEMAP, 1), Real(kWall)})});
  EXPECT_EQ(Hits(listed), std::vector<int>{wall->i_id});
  EXPECT_EQ(self->i_x, single);
  EXPECT_EQ(ErrorOf([&] {
              Call("move_and_collide", self, {Real(10), Real(0), Ref(REFTYPE_SPRITE, 0)});
            }),
            "Collision test being called with handle that isn't a tilemap, instance or object " +
                std::to_string(REFTYPE_SPRITE) + "\n");
}

TEST_F(MoveAndCollide, CallsThatMustNotMove) {
  struct Case {
    const char* what;
    std::function<std::vector<RValue>()> arguments;
  };
  CInstance* self = Add(kPlain, 0, 0);
  Add(kWall, 100, 0);
  const Case cases[] = {
      {"no distance",
       [] {
         return std::vector<RValue>{Real(0), Real(0), Real(kWall)};
       }},
      {"noone",
       [] {
         return std::vector<RValue>{Real(10), Real(0), Real(-4)};
       }},
      {"no iterations",
       [] {
         return std::vector<RValue>{Real(10), Real(0), Real(kWall), Real(0)};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    self->SetPosition(0, 0);
    const RValue& result = Call("move_and_collide", self, c.arguments());
    EXPECT_TRUE(Hits(result).empty());
    EXPECT_EQ(self->i_x, 0.0f);
  }
  // Already overlapping the target: nothing moves, the overlap is not reported.
  self->SetPosition(95, 0);
  EXPECT_TRUE(Hits(Call("move_and_collide", self, {Real(10), Real(0), Real(kWall)})).empty());
  EXPECT_EQ(self->i_x, 95.0f);
}

TEST_F(MoveAndCollide, LimitsAndOffsets) {
  CInstance* self = Add(kPlain, 0, 0);
  Call("move_and_collide", self,
       {Real(10), Real(10), Real(kWall), Real(4), Real(0), Real(0), Real(0), Real(-1)});
  EXPECT_EQ(self->i_x, 0.0f) << "a maximum x movement of 0 keeps x";
  EXPECT_NEAR(self->i_y, 10.0f, 1e-4);

  // A wall ahead whose top lies 8 below self's: sliding up gets past it
  // within the tries, sliding along an offset straight ahead does not.
  Add(kWall, 15, 8);
  self->SetPosition(0, 0);
  Call("move_and_collide", self, {Real(10), Real(0), Real(kWall), Real(4), Real(1)});
  EXPECT_LT(self->i_y, 0.0f) << "five arguments: the x offset is ignored, the perpendicular slide is tried";
  self->SetPosition(0, 0);
  const RValue& result =
      Call("move_and_collide", self, {Real(10), Real(0), Real(kWall), Real(4), Real(1), Real(0)});
  EXPECT_EQ(self->i_y, 0.0f) << "six arguments: the slide runs along (1, 0), into the wall";
  EXPECT_EQ(Hits(result).size(), 1u);
}

TEST_F(MoveAndCollide, SelfMustBeAnInstance) {
  EXPECT_EQ(ErrorOf([&] {
              Call("move_and_collide", nullptr, {Real(1), Real(0), Real(kWall)});
            }),
            "Error:: move_and_collide::current self is not an instance");
  g_fSuppressErrors = true;
  EXPECT_EQ(Call("move_and_collide", nullptr, {Real(1), Real(0), Real(kWall)}).Kind(), VALUE_UNDEFINED);
  g_fSuppressErrors = false;
}

}  // namespace
}  // namespace commands_test
