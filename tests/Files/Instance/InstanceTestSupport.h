#pragma once

#include <gtest/gtest.h>

#include "Files/Code/ScriptError.h"
#include "Files/Instance/Instance.h"
#include "Files/Variable/VariableNames.h"
#include "tests/Files/Object/ObjectTestSupport.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace instance_test {

enum : int { kPlain = 0, kSolid = 1, kChild = 2, kOther = 3 };
enum : int { kSpriteThree = 1, kSpriteOne = 2 };

// Objects: 0 plain (sprite 1, depth 5), 1 solid+persistent+managed (sprite 2,
// mask 3, depth -10), 2 child of 0, 3 another plain one without a sprite.
// Sprites: 1 has three frames, 2 one frame.
class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gamedata::ObjectSpec plain = object_test::Named("obj_plain");
    plain.spriteIndex = kSpriteThree;
    plain.depth = 5;
    gamedata::ObjectSpec solid = object_test::Named("obj_solid");
    solid.spriteIndex = kSpriteOne;
    solid.maskIndex = 3;
    solid.depth = -10;
    solid.solid = true;
    solid.persistent = true;
    solid.managed = true;
    solid.visible = false;
    gamedata::ObjectListSpec list;
    list.objects = {plain, solid, object_test::Named("obj_child", kPlain), object_test::Named("obj_other")};
    ASSERT_TRUE(object_test::LoadObjects(list, 15, m_image));
    // Slot 0 is empty; a rectangle mask and one frame per game step.
    gamedata::SpriteSpec none;
    none.empty = true;
    gamedata::SpriteSpec three = sprite_test::Named("spr_three", 3);
    gamedata::SpriteSpec one = sprite_test::Named("spr_one", 1);
    for (gamedata::SpriteSpec* spec : {&three, &one}) {
      spec->version = 1;
      spec->collisionKind = 0;
      spec->playbackSpeed = 1.0f;
      spec->playbackSpeedType = 1;
    }
    Sprite_Init();
    ASSERT_TRUE(sprite_test::LoadSprites({none, three, one}, {}, m_spriteImage, true));
    // Names of run-time member ids come from the instance name table from
    // format version 15 on, as in the game.
    g_subFunctionsOption = true;
    // The saved-form goldens name these two variables: the first names the
    // process allocates, so their ids are the same in every run.
    m_hp = VariableId("hp");
    m_name = VariableId("name");
  }
  void TearDown() override {
    for (CInstance* instance : m_made) delete instance;
    m_made.clear();
    FINALIZE_Instance_Class();
    g_InstanceChangeArray.Clear();
    g_InstanceActivateDeactive.Clear();
    g_ActiveListDirty = g_DeactiveListDirty = false;
    ScriptErrors_Reset();
    FINALIZE_Sprite_Main();
    FINALIZE_Object_Main();
    Wad_SetImage(nullptr, 0);
    HeaderFields_Reset();
  }
  // An instance that the fixture frees at the end.
  CInstance* Make(int object, float x = 0, float y = 0, int id = 100001, bool add = true) {
    CInstance* instance = CInstance::Alloc(x, y, id, object, add);
    m_made.push_back(instance);
    return instance;
  }
  static int VariableId(const char* name) { return Code_Variable_FindAlloc_Slot_From_Name(nullptr, name); }

  int m_hp = -1;
  int m_name = -1;
  std::vector<uint8_t> m_image;
  std::vector<uint8_t> m_spriteImage;
  std::vector<CInstance*> m_made;
};

}  // namespace instance_test
