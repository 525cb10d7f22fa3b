// The camera and view built-ins: registration order, argument checks and
// their exact errors, defaults of camera_create_view, what marks a camera
// dirty, matrices in and out, targets, and the view functions sharing the
// view variables' routines.
#include <memory>
#include <string>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Camera/ViewVariables.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/RefTypes.h"
#include "Files/Function/Camera/CameraBuiltins.h"
#include "Files/Instance/Room.h"
#include "Files/Variable/BuiltInVariables.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace {

// Runs the camera and view built-ins by name and checks their results against the camera manager,
// the running room and the text of script errors. SetUp registers the functions afresh, resets the
// camera state and makes a new room the running one, so a test starts without cameras or views
// from an earlier one. Scripts reach a camera through its numeric id, which the tests turn back
// into an object with g_CM to see state that the getters do not show, such as the dirty flag. The
// view functions work on the views of Run_Room instead, so they depend on that pointer being set.
class CameraBuiltins : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    // The function table is emptied before the camera functions go in, so their entries start at
    // index 0.
    FINALIZE_Code_Function();
    InitCameraFunctions();
    CameraManager_Reset();
    ViewCameras_Reset();
    m_room = std::make_unique<CRoom>();
    // Run_Room only borrows the room; m_room owns it.
    Run_Room = m_room.get();
  }
  void TearDown() override {
    CameraManager_Reset();
    ViewCameras_Reset();
    // The pointer is cleared before the room is destroyed, so it does not dangle between tests.
    Run_Room = nullptr;
    m_room.reset();
    BuiltinTest::TearDown();
  }

  // Builds a flat array with first in entry 0, 1 in the other entries divisible by 5 and 0
  // elsewhere. With 16 entries that is a 4 by 4 identity matrix whose first entry can be marked;
  // other lengths give arrays the setters must refuse.
  static RValue Matrix(int entries, float first = 1) {
    RValue value;
    RefDynamicArrayOfRValue* array = ARRAY_RefAlloc(entries);
    for (int i = 0; i < entries; ++i) RValue_SetReal(&array->m_Array[i], i == 0 ? first : (i % 5 == 0));
    RValue_SetArray(&value, array);
    return value;
  }
  // Returns the text of the script error the call raises, or an empty string when it raises none.
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return ScriptErrorOf([&] { Call(name, args); });
  }

  // As a member it exists before SetUp runs and outlasts TearDown, so graphics calls made by the
  // built-ins are recorded throughout.
  ScopedRecordingGraphics m_graphics;
  std::unique_ptr<CRoom> m_room;
};

TEST_F(CameraBuiltins, TheFortyEightNamesAreRegisteredInOrderWithTheirCounts) {
  // SetUp has already registered these functions. Doing it again shows that clearing resets the
  // count: without that, the table would hold 96 entries instead of 48.
  FINALIZE_Code_Function();
  InitCameraFunctions();
  // The second value is the registered argument count. For camera_create_view it is a minimum, not
  // an exact number: the next test passes five and ten arguments.
  const std::pair<const char*, int> expected[] = {
      {"camera_create", 0},
      {"camera_create_view", 4},
      {"camera_destroy", 1},
      {"camera_apply", 1},
      {"camera_copy_transforms", 2},
      {"camera_get_active", 0},
      {"camera_get_default", 0},
      {"camera_set_default", 1},
      {"camera_set_view_mat", 2},
      {"camera_set_proj_mat", 2},
      {"camera_set_update_script", 2},
      {"camera_set_begin_script", 2},
      {"camera_set_end_script", 2},
      {"camera_set_view_pos", 3},
      {"camera_set_view_size", 3},
      {"camera_set_view_speed", 3},
      {"camera_set_view_border", 3},
      {"camera_set_view_angle", 2},
      {"camera_set_view_target", 2},
      {"camera_get_view_mat", 1},
      {"camera_get_proj_mat", 1},
      {"camera_get_update_script", 1},
      {"camera_get_begin_script", 1},
      {"camera_get_end_script", 1},
      {"camera_get_view_x", 1},
      {"camera_get_view_y", 1},
      {"camera_get_view_width", 1},
      {"camera_get_view_height", 1},
      {"camera_get_view_speed_x", 1},
      {"camera_get_view_speed_y", 1},
      {"camera_get_view_border_x", 1},
      {"camera_get_view_border_y", 1},
      {"camera_get_view_angle", 1},
      {"camera_get_view_target", 1},
      {"view_get_camera", 1},
      {"view_get_visible", 1},
      {"view_get_xport", 1},
      {"view_get_yport", 1},
      {"view_get_wport", 1},
      {"view_get_hport", 1},
      {"view_get_surface_id", 1},
      {"view_set_camera", 2},
      {"view_set_visible", 2},
      {"view_set_xport", 2},
      {"view_set_yport", 2},
      {"view_set_wport", 2},
      {"view_set_hport", 2},
      {"view_set_surface_id", 2},
  };
  // This has to stop the test, because the loop below reads 48 entries of the table.
  ASSERT_EQ(the_numb, 48);
  for (int i = 0; i < 48; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(the_functions[i].f_name, expected[i].first);
    EXPECT_EQ(the_functions[i].f_argnumb, expected[i].second);
  }
}

TEST_F(CameraBuiltins, CreateViewFillsTheRestWithDefaultsAndBuildsTheView) {
  // Position, size and angle are given; the target, speeds and borders are left out and checked
  // below.
  const double id =
      Call("camera_create_view", {Number(10), Number(20), Number(320), Number(240), Number(30)}).val;
  CCamera* camera = g_CM.GetCamera(int(id));
  // The camera is dereferenced from here on, so a null pointer must end the test.
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetViewAngle(), 30);
  EXPECT_EQ(camera->GetTargetInstance(), -1);
  EXPECT_EQ(camera->GetViewSpeedX(), -1);
  EXPECT_EQ(camera->GetViewSpeedY(), -1);
  EXPECT_EQ(camera->GetViewBorderX(), 0);
  EXPECT_EQ(camera->GetViewBorderY(), 0);
  // The matrices are built during creation, so no rebuild is pending afterwards.
  EXPECT_FALSE(camera->IsViewDirty());
  // The camera sits over the middle of the view: 10 + 320 / 2 = 170. Turning by 30 degrees about
  // that point does not move it.
  EXPECT_NEAR(camera->GetCamPos().x, 170, 1e-2);

  // After the angle come the target, the x and y speeds and the x and y borders. Their values all
  // differ, so swapped arguments would show up.
  const double full = Call("camera_create_view", {Number(0), Number(0), Number(64), Number(64), Number(0),
                                                  Number(100002), Number(3), Number(4), Number(5), Number(6)})
                          .val;
  CCamera* followed = g_CM.GetCamera(int(full));
  EXPECT_EQ(followed->GetTargetInstance(), 100002);
  EXPECT_EQ(followed->GetViewSpeedY(), 4);
  EXPECT_EQ(followed->GetViewBorderY(), 6);
  EXPECT_EQ(ErrorOf("camera_create_view", {Number(0), Number(0), Number(64)}),
            "camera_create_view() - must have at least 4 arguments");
}

TEST_F(CameraBuiltins, WrongArgumentCountsRaiseErrorsNamingTheBuiltIn) {
  // With a camera in place, the calls below are about the argument count and not about an empty
  // manager.
  g_CM.CreateCamera();
  EXPECT_EQ(ErrorOf("camera_create", {Number(1)}), "camera_create() - doesn't take any arguments");
  EXPECT_EQ(ErrorOf("camera_destroy", {}), "camera_destroy() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("camera_set_view_pos", {Number(0), Number(1)}),
            "camera_set_view_pos() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("camera_get_view_x", {Number(0), Number(1)}),
            "camera_get_view_x() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("camera_set_default", {}), "camera_set_default() - wrong number of arguments");
  // These two check nothing.
  EXPECT_EQ(ErrorOf("camera_get_active", {Number(1)}), "");
  EXPECT_EQ(ErrorOf("camera_get_default", {Number(1)}), "");
}

TEST_F(CameraBuiltins, AMissingCameraAnswersMinusOneWithoutAnError) {
  for (const char* name : {"camera_set_view_pos", "camera_set_view_size", "camera_set_view_speed"}) {
    SCOPED_TRACE(name);
    // The manager was reset in SetUp and this test creates no camera, so id 5 does not exist.
    const RValue& result = Call(name, {Number(5), Number(1), Number(2)});
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    EXPECT_EQ(result.val, -1);
  }
  EXPECT_EQ(Call("camera_get_view_x", {Number(5)}).val, -1);
  // Even the matrix getter answers with a plain number here, so a script cannot index the result
  // without checking it first.
  EXPECT_EQ(Call("camera_get_view_mat", {Number(5)}).Kind(), VALUE_REAL);
  // No default camera is created by SetUp, so both of these report -1 as well.
  EXPECT_EQ(Call("camera_get_active", {}).val, -1);
  EXPECT_EQ(Call("camera_get_default", {}).val, -1);
}

TEST_F(CameraBuiltins, OnlyPositionSizeAndAngleMarkTheViewForARebuild) {
  struct Case {
    const char* name;
    std::vector<double> values;
    bool dirty;
  };
  // Speed, border and target steer how a view follows an instance and do not enter the matrices,
  // so changing them needs no rebuild.
  const Case cases[] = {
      {"camera_set_view_pos", {5, 6}, true},     {"camera_set_view_size", {50, 60}, true},
      {"camera_set_view_angle", {45}, true},     {"camera_set_view_speed", {3, 4}, false},
      {"camera_set_view_border", {7, 8}, false}, {"camera_set_view_target", {100001}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new camera, which starts with the flag clear; a shared one would carry the
    // flag from the first three cases into the last three.
    CCamera* camera = g_CM.CreateCamera();
    std::vector<RValue> args{Number(camera->GetID())};
    for (double v : c.values) args.push_back(Number(v));
    Call(c.name, args);
    EXPECT_EQ(camera->IsViewDirty(), c.dirty);
  }
  CCamera* camera = g_CM.CreateCamera();
  // The two speeds are stored separately, and -1 is accepted as a value and comes back unchanged.
  Call("camera_set_view_speed", {Number(camera->GetID()), Number(3), Number(-1)});
  EXPECT_EQ(Call("camera_get_view_speed_x", {Number(camera->GetID())}).val, 3);
  EXPECT_EQ(Call("camera_get_view_speed_y", {Number(camera->GetID())}).val, -1);
}

TEST_F(CameraBuiltins, MatricesMustBeArraysOfSixteen) {
  CCamera* camera = g_CM.CreateCamera();
  const RValue id = Number(camera->GetID());
  // A value that is not an array and an array of the wrong length get different messages. Lengths
  // 15 and 17 check both sides of 16.
  EXPECT_EQ(ErrorOf("camera_set_view_mat", {id, Number(3)}),
            "camera_set_view_mat() - array invalid (has it been created properly?)");
  EXPECT_EQ(ErrorOf("camera_set_view_mat", {id, Matrix(15)}),
            "camera_set_view_mat() - must be 16 entries in array");
  EXPECT_EQ(ErrorOf("camera_set_proj_mat", {id, Number(3)}),
            "camera_set_proj_mat() - array invalid (has it been created properly?)");
  EXPECT_EQ(ErrorOf("camera_set_proj_mat", {id, Matrix(17)}),
            "camera_set_proj_mat() - must be 16 entries in array");

  // A pending rebuild runs first, so it cannot overwrite the new matrix.
  Call("camera_set_view_pos", {id, Number(100), Number(0)});
  Call("camera_set_view_mat", {id, Matrix(16, 2)});
  // The position change set the flag, and setting the matrix cleared it.
  EXPECT_FALSE(camera->IsViewDirty());
  const RValue& view = Call("camera_get_view_mat", {id});
  ASSERT_EQ(view.Kind(), VALUE_ARRAY);
  // The length is asserted because entries 0 and 5 are read next.
  ASSERT_EQ(view.pRefArray->m_length, 16);
  // A rotation has no entry above 1, so the 2 shows that the script's matrix survived and was not
  // rebuilt from the position.
  EXPECT_EQ(view.pRefArray->m_Array[0].val, 2);
  EXPECT_EQ(view.pRefArray->m_Array[5].val, 1);
}

TEST_F(CameraBuiltins, TheProjectionComesBackAsTheRendererGetsIt) {
  const RValue id = Number(Call("camera_create_view", {Number(0), Number(0), Number(640), Number(480)}).val);
  // Entry 5 is the vertical scale, the one whose sign changes when the projection is flipped.
  const double stored = g_CM.GetCamera(int(id.val))->GetProjMat().m[5];
  EXPECT_FLOAT_EQ(float(Call("camera_get_proj_mat", {id}).pRefArray->m_Array[5].val), -stored);
  // With -1 here the getter leaves out the flip. The stored value coming back also shows that the
  // first read flipped a copy and not the camera's own matrix.
  g_RenderTargetActive = -1;
  EXPECT_FLOAT_EQ(float(Call("camera_get_proj_mat", {id}).pRefArray->m_Array[5].val), stored);
}

TEST_F(CameraBuiltins, CopyTransformsChecksBothCamerasAndCopiesValuesAndMatrices) {
  CCamera* source = g_CM.CreateCamera();
  CCamera* destination = g_CM.CreateCamera();
  const RValue from = Number(source->GetID()), to = Number(destination->GetID());
  // Neither camera exists, and the error names the one to copy to: the destination, which is the
  // first argument, is checked first.
  EXPECT_EQ(ErrorOf("camera_copy_transforms", {Number(9), Number(8)}),
            "camera_copy_transforms() - camera to copy to doesn't exist");
  EXPECT_EQ(ErrorOf("camera_copy_transforms", {to, Number(8)}),
            "camera_copy_transforms() - camera to copy from doesn't exist");
  // Both ids are valid here, so only the comparison of the two cameras can refuse the call.
  EXPECT_EQ(ErrorOf("camera_copy_transforms", {to, to}),
            "camera_copy_transforms() - source and destination cameras are the same");
  Call("camera_set_view_size", {from, Number(300), Number(200)});
  Call("camera_set_view_border", {from, Number(7), Number(8)});
  Call("camera_set_view_target", {from, Number(4)});
  // The new size only marks the source for a rebuild, so it is applied before its matrices are
  // copied and compared.
  Call("camera_apply", {from});
  Call("camera_copy_transforms", {to, from});
  EXPECT_EQ(destination->GetViewWidth(), 300);
  EXPECT_EQ(destination->GetViewBorderY(), 8);
  // The target stays behind: the source follows 4, while the destination keeps the -1 it was
  // created with.
  EXPECT_EQ(destination->GetTargetInstance(), -1);
  // The floats are compared exactly because the matrix is copied, not computed again.
  EXPECT_EQ(destination->GetProjMat().m[0], source->GetProjMat().m[0]);
}

TEST_F(CameraBuiltins, TheTargetComesBackAsAnInstanceReferenceOrMinusOne) {
  const RValue id = Number(g_CM.CreateCamera()->GetID());
  // A new camera has no target, and the answer is then the number -1 rather than a reference.
  const RValue& none = Call("camera_get_view_target", {id});
  EXPECT_EQ(none.Kind(), VALUE_REAL);
  EXPECT_EQ(none.val, -1);
  RValue instance;
  RValue_SetRef(&instance, REFTYPE_INSTANCE, 100005);
  // The setter takes a reference here and a plain number in other tests; the getter is expected to
  // answer with an instance reference.
  Call("camera_set_view_target", {id, instance});
  const RValue& target = Call("camera_get_view_target", {id});
  ASSERT_EQ(target.Kind(), VALUE_REF);
  EXPECT_EQ(RefTypeOf(target.v64), REFTYPE_INSTANCE);
  EXPECT_EQ(RefIndexOf(target.v64), 100005);
}

TEST_F(CameraBuiltins, TheDefaultAndActiveCamerasAndDestroying) {
  CreateDefaultCamera();
  const int other = g_CM.CreateCamera()->GetID();
  EXPECT_EQ(Call("camera_get_default", {}).val, g_DefaultCameraID);
  // No camera has id 42, and the default is 0 afterwards, not the missing id.
  Call("camera_set_default", {Number(42)});
  EXPECT_EQ(g_DefaultCameraID, 0);
  Call("camera_set_default", {Number(other)});
  EXPECT_EQ(g_DefaultCameraID, other);

  g_CM.SetActiveCamera(other);
  EXPECT_EQ(Call("camera_get_active", {}).val, other);
  // This camera is both the active and the default one, so destroying it tests both roles at once.
  Call("camera_destroy", {Number(other)});
  EXPECT_EQ(g_CM.GetActiveCamera(), nullptr);
  EXPECT_EQ(g_CM.GetCamera(other), nullptr);
  // The getter reports -1 once the default camera is gone, rather than an id that leads nowhere.
  EXPECT_EQ(Call("camera_get_default", {}).val, -1);
}

TEST_F(CameraBuiltins, ScriptsAreValidatedAndComeBackAsStored) {
  const RValue id = Number(g_CM.CreateCamera()->GetID());
  RValue undefined;
  RValue_SetUndefined(&undefined);
  // An undefined value raises an error instead of being stored.
  EXPECT_EQ(ErrorOf("camera_set_begin_script", {id, undefined}),
            "camera_set_begin_script :: invalid script reference");
  RValue script;
  RValue_SetRef(&script, REFTYPE_SCRIPT, 3);
  Call("camera_set_end_script", {id, script});
  const RValue& stored = Call("camera_get_end_script", {id});
  EXPECT_EQ(stored.Kind(), VALUE_REF);
  // Comparing the whole 64-bit value covers the reference's type as well as its index.
  EXPECT_EQ(stored.v64, script.v64);
  // A script that was not set reads as -1, and setting the end script did not touch the update
  // script.
  EXPECT_EQ(Call("camera_get_update_script", {id}).val, -1);
}

TEST_F(CameraBuiltins, ViewFunctionsReadAndWriteWhatTheViewVariablesDo) {
  struct Case {
    const char* getter;
    const char* setter;
    BuiltInRoutine variable;
  };
  // Each row pairs a getter and setter with the routine behind the matching view variable, so a
  // value written through the function must be readable through the variable.
  const Case cases[] = {
      {"view_get_camera", "view_set_camera", GV_ViewCamera},
      {"view_get_visible", "view_set_visible", GV_ViewVisible},
      {"view_get_xport", "view_set_xport", GV_ViewXPort},
      {"view_get_yport", "view_set_yport", GV_ViewYPort},
      {"view_get_wport", "view_set_wport", GV_ViewWPort},
      {"view_get_hport", "view_set_hport", GV_ViewHPort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.getter);
    Call(c.setter, {Number(4), Number(1.5)});  // 2 after rounding (1 for the flag)
    RValue variable;
    RValue_SetUndefined(&variable);
    // The routine is called directly, with no instance and with 4 as the array index that selects
    // the view.
    c.variable(nullptr, 4, &variable);
    EXPECT_EQ(Call(c.getter, {Number(4)}).val, variable.val);
    // Two zeros would also be equal, so this rules out a match between fields that were not
    // written.
    EXPECT_NE(variable.val, 0);
  }
  // The value 1.5 is stored as 2. No camera with id 2 exists in this test, so the setter stores
  // the id without requiring one.
  EXPECT_EQ(m_room->m_Views[4].cameraID, 2);
  EXPECT_EQ(m_room->m_Views[4].xport, 2);
  EXPECT_TRUE(m_room->m_Views[4].visible);
  // The surface is tested apart from the table because its getter's answer is decoded as a
  // reference, with the surface id as its index.
  Call("view_set_surface_id", {Number(1), Number(6)});
  EXPECT_EQ(m_room->m_Views[1].surfaceId, 6);
  EXPECT_EQ(RefIndexOf(Call("view_get_surface_id", {Number(1)}).v64), 6);

  // Without a running room the port getter answers -1 but the camera getter answers 0. The room
  // itself is still owned by m_room, so clearing the pointer loses nothing.
  Run_Room = nullptr;
  EXPECT_EQ(Call("view_get_xport", {Number(4)}).val, -1);
  EXPECT_EQ(Call("view_get_camera", {Number(4)}).val, 0);
}

}  // namespace
