// The resource group registered over the math group, with empty sprite,
// path, timeline, object and room tables, and the asset references the
// resource built-ins take and give.
#pragma once

#include "Files/Code/RefTypes.h"
#include "Files/Function/Resource/ResourceFunctions.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Path/PathMain.h"
#include "Files/Room/RoomList.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/TimeLine/TimeLineTable.h"
#include "tests/Files/Function/Common/BuiltinTestSupport.h"

class ResourceTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InitResourceFunctions();
    Sprite_Init();
    Path_Init();
    TimeLine_Init();
    Object_Init();
    Room_Init();
    Script_StubClear();
  }
  void TearDown() override {
    Script_StubClear();
    Room_Free();
    FINALIZE_Object_Main();
    TimeLine_Quit();
    Path_Quit();
    FINALIZE_Sprite_Main();
    BuiltinTest::TearDown();
  }

  static RValue Ref(uint32_t refType, int index) {
    RValue value;
    RValue_SetRef(&value, refType, index);
    return value;
  }
  static bool IsRef(const RValue& value, uint32_t refType, int index) {
    return value.Kind() == VALUE_REF && RefTypeOf(value.v64) == refType && RefIndexOf(value.v64) == index;
  }
};
