// A camera test world: a recording back end, a fresh camera manager and
// cache, a 1000 x 1000 current room, two objects (the dummy object first)
// and instances placed through the id map, plus compiled scripts that record
// how they were called.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Camera/WindowViews.h"
#include "Files/Code/Compare.h"
#include "Files/Code/CompiledCode.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/ScriptRef.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/GraphicsPerf.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Script/Script.h"
#include "tests/Files/Code/ObjectTestSupport.h"
#include "tests/common/graphics/RecordingGraphics.h"

namespace camera_test {

// What the last recorded script call saw.
struct ScriptCall {
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  int object = -99;
  int view = -99;
};

inline std::vector<ScriptCall>& ScriptCalls() {
  static std::vector<ScriptCall> calls;
  return calls;
}

inline RValue& RecordingScript(CInstance* self, CInstance* other, RValue& result, int, RValue**) {
  ScriptCalls().push_back({self, other, Current_Object, Current_View});
  return result;
}

class CameraWorld : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    // The manager deletes its script instance itself, as without a collector.
    g_fGarbageCollection = false;
    CameraManager_Reset();
    ViewCameras_Reset();
    WindowViews_Reset();
    ViewArea_Reset();
    GraphicsPerf::ms_frameCount = 0;
    g_KZLMathEpsilon = 0.00001;
    Object_Init();
    CreateDummyObject();
    m_object = Object_Add();
    m_room = std::make_unique<CRoom>();
    m_room->m_width = 1000;
    m_room->m_height = 1000;
    Run_Room = m_room.get();
    Current_View = 0;
    Current_Object = 0;
    ScriptCalls().clear();
    m_scriptEntry = {"kzl_Script_camera_test", RecordingScript, nullptr};
    m_script = Script_StubAdd(&m_scriptEntry, false);
  }
  void TearDown() override {
    CameraManager_Reset();
    ViewCameras_Reset();
    Run_Room = nullptr;
    m_room.reset();
    FINALIZE_Instance_Class();
    FINALIZE_Object_Main();
    Script_StubClear();
    HeaderFields_Reset();
    ViewArea_Reset();
    ObjectTest::TearDown();
  }

  // An instance of the test object with an id from 100000 up.
  CInstance* Place(float x, float y, int id) {
    CInstance* instance = CInstance::Alloc(x, y, id, m_object, true);
    instance->SetID(id, true);
    return instance;
  }

  // A camera looking at (x, y, width, height), built.
  static CCamera* Camera(float x, float y, float width, float height) {
    CCamera* camera = g_CM.CreateCamera();
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(width);
    camera->SetViewHeight(height);
    camera->BuildView();
    return camera;
  }

  static RValue Real(double number) {
    RValue value;
    RValue_SetReal(&value, number);
    return value;
  }

  ScopedRecordingGraphics m_graphics;
  std::unique_ptr<CRoom> m_room;
  int m_object = -1;
  QJCompiledFunction m_scriptEntry{};
  int m_script = -1;  // the recording script's index
};

}  // namespace camera_test
