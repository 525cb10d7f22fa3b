// The view variable routines: which view a subscript picks, how assignments
// round and convert, and the answers without a room.
#include "Files/Camera/ViewVariables.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RefTypes.h"
#include "Files/Variable/BuiltInVariables.h"
#include "Files/Variable/VariableAccess.h"
#include "tests/Files/Camera/CameraTestSupport.h"

namespace camera_test {
namespace {

using ViewVariables = CameraWorld;

// Runs a getter without an instance and hands back its number. The value starts as undefined, so a
// getter that writes nothing fails the kind check; val holds the answer only when the kind is
// real.
double Read(BuiltInRoutine getter, int index) {
  RValue value;
  RValue_SetUndefined(&value);
  getter(nullptr, index, &value);
  EXPECT_EQ(value.Kind(), VALUE_REAL);
  return value.val;
}

// The setter gets the address of this parameter, so what it writes to the value's own fields does
// not reach the caller.
void Assign(BuiltInRoutine setter, int index, RValue value) { setter(nullptr, index, &value); }

TEST_F(ViewVariables, TheSubscriptPicksTheViewAndAnyOtherPicksViewZero) {
  struct Case {
    int index;
    int view;
  };
  // 7 is still taken as it stands, while 8 and -1 lie just outside on either side and land on view
  // 0.
  const Case cases[] = {{3, 3}, {7, 7}, {8, 0}, {-1, 0}, {ARRAY_INDEX_NO_INDEX, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Three of the cases write view 0, so a 12 left there by one case would let the next pass
    // without a store.
    for (CViewKZ& view : m_room->m_Views) view.xport = 0;
    Assign(SV_ViewXPort, c.index, Real(12));
    EXPECT_EQ(m_room->m_Views[c.view].xport, 12);
    EXPECT_EQ(Read(GV_ViewXPort, c.index), 12);
  }
}

TEST_F(ViewVariables, AssignmentsRoundHalvesToEvenOrKeepSinglePrecision) {
  // Two ties are needed to tell the rounding: 2.5 going to 2 rules out rounding halves up, and 3.5
  // going to 4 rules out cutting the fraction off.
  Assign(SV_ViewWPort, 1, Real(2.5));
  EXPECT_EQ(m_room->m_Views[1].wport, 2);
  Assign(SV_ViewHPort, 1, Real(3.5));
  EXPECT_EQ(m_room->m_Views[1].hport, 4);
  Assign(SV_ViewCamera, 1, Real(4.5));
  EXPECT_EQ(m_room->m_Views[1].cameraID, 4);
  Assign(SV_ViewVisible, 1, Real(0.5));  // rounds to 0
  EXPECT_FALSE(m_room->m_Views[1].visible);
  Assign(SV_ViewVisible, 1, Real(0.6));
  EXPECT_TRUE(m_room->m_Views[1].visible);
  EXPECT_EQ(Read(GV_ViewVisible, 1), 1.0);
  // 0.1 has no exact binary form, so the value stored as a float and widened again differs from
  // the double 0.1.
  Assign(SV_ViewXView, 1, Real(0.1));
  EXPECT_EQ(Read(GV_ViewXView, 1), double(0.1f));
  RValue text;
  RValue_SetUndefined(&text);
  QJCreateString(&text, "7");
  Assign(SV_ViewObject, 1, text);
  EXPECT_EQ(m_room->m_Views[1].object, 7);
  FREE_RValue(&text);
}

TEST_F(ViewVariables, TheSurfaceIsASurfaceReference) {
  RValue surface;
  RValue_SetRef(&surface, REFTYPE_SURFACE, 4);
  Assign(SV_ViewSurfaceId, 2, surface);
  EXPECT_EQ(m_room->m_Views[2].surfaceId, 4);
  RValue value;
  RValue_SetUndefined(&value);
  // Called directly because Read insists on a real, and this getter answers with a reference.
  GV_ViewSurfaceId(nullptr, 2, &value);
  EXPECT_EQ(value.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(value.v64), REFTYPE_SURFACE);
  EXPECT_EQ(RefIndexOf(value.v64), 4);
}

TEST_F(ViewVariables, WithoutARoomGettersAnswerMinusOneAndSettersDoNothing) {
  // m_room still points at the room, so its views can be checked for stray writes.
  Run_Room = nullptr;
  EXPECT_EQ(Read(GV_ViewXPort, 0), -1);
  EXPECT_EQ(Read(GV_ViewVisible, 0), -1);
  EXPECT_EQ(Read(GV_ViewAngle, 0), -1);
  EXPECT_EQ(Read(GV_ViewEnabled, 0), -1);
  EXPECT_EQ(Read(GV_ViewSurfaceId, 0), -1);
  // The camera getter answers 0 here, where the five above give -1.
  EXPECT_EQ(Read(GV_ViewCamera, 0), 0);
  // Neither zero nor the 5 assigned below, so both a store and a reset would show.
  m_room->m_Views[0].surfaceId = 2;
  m_room->m_Views[0].cameraID = 3;
  const CViewKZ before = m_room->m_Views[0];
  Assign(SV_ViewXPort, 0, Real(5));
  Assign(SV_ViewSurfaceId, 0, Real(5));
  Assign(SV_ViewCamera, 0, Real(5));
  EXPECT_EQ(m_room->m_Views[0].xport, before.xport);
  EXPECT_EQ(m_room->m_Views[0].surfaceId, before.surfaceId);
  EXPECT_EQ(m_room->m_Views[0].cameraID, before.cameraID);
  // The current view comes from this global and needs no room.
  Current_View = 3;
  EXPECT_EQ(Read(GV_ViewCurrent, 0), 3);
}

TEST_F(ViewVariables, InstallingGivesTheVariableTableTheseRoutines) {
  INITIALIZE_Variable_BuiltIn();
  EXPECT_TRUE(ViewVariables_Install());
  const int id = Variable_BuiltIn_Find("view_camera");
  // Stops the test before a negative id is used as an index into the table.
  ASSERT_GE(id, 0);
  EXPECT_EQ(builtin_variables[id].f_get, GV_ViewCamera);
  EXPECT_EQ(builtin_variables[id].f_set, SV_ViewCamera);
  EXPECT_EQ(builtin_variables[Variable_BuiltIn_Find("view_current")].f_get, GV_ViewCurrent);
  FINALIZE_Variable_Main();
}

}  // namespace
}  // namespace camera_test
