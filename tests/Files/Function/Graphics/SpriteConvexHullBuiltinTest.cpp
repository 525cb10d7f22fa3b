// sprite_get_convex_hull through the function table, as compiled code
// reaches it, on a first frame drawn as text.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Base/Setting.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefArray.h"
#include "Files/Code/ScriptError.h"
#include "Files/Code/ScriptException.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "tests/Files/Sprite/SpriteMaskFixture.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {
// The built-in through the function table, as compiled code reaches it.
class SpriteConvexHullBuiltin : public testing::Test {
 protected:
  void SetUp() override {
    Sprite_Init();
    InitGraphicFunctions();
    int id = -1;
    ASSERT_TRUE(Code_Function_Find("sprite_get_convex_hull", &id));
    const char* name = nullptr;
    int count = 0;
    Code_Function_GET_the_function(id, &name, &routine, &count);
    EXPECT_EQ(count, -1);
  }
  void TearDown() override {
    FINALIZE_Code_Function();
    ScriptErrors_Reset();
    FINALIZE_Sprite_Main();
  }
  std::vector<double> Call(std::vector<RValue> arguments) {
    RValue result;
    RValue_SetUndefined(&result);
    routine(result, nullptr, nullptr, int(arguments.size()), arguments.data());
    std::vector<double> values;
    if (result.kind == VALUE_ARRAY)
      for (int i = 0; i < result.pRefArray->m_length; ++i) values.push_back(result.pRefArray->m_Array[i].val);
    FREE_RValue(&result);
    return values;
  }
  static RValue Real(double value) {
    RValue v;
    RValue_SetReal(&v, value);
    return v;
  }
  // The sprite in table slot 0 with this first frame and a full box.
  static void Frame(const std::vector<std::string>& rows) {
    CSprite* sprite = sprite_test::PutSprite(0);
    sprite->i_bitmaps.push_back(sprite_test::Picture(rows));
    sprite->i_numFrames = 1;
    sprite->i_width = int(rows[0].size());
    sprite->i_height = int(rows.size());
    sprite->i_bbox = {0, 0, float(sprite->i_width - 1), float(sprite->i_height - 1)};
  }
  TRoutine routine = nullptr;
};

TEST_F(SpriteConvexHullBuiltin, ReturnsTheHullFlatAndRefusesOtherArgumentCounts) {
  Frame({"..#..", ".###.", "#####", ".###.", "..#.."});
  EXPECT_EQ(Call({Real(0)}), (std::vector<double>{2, 4, 4, 2, 2, 0, 0, 2}));
  EXPECT_EQ(Call({Real(0), Real(3)}), (std::vector<double>{3, 3, 2, 0, 0, 2}));
  EXPECT_TRUE(Call({Real(9)}).empty());  // no such sprite: no check, an empty array
  try {
    Call({Real(0), Real(3), Real(1)});
    ADD_FAILURE() << "no error";
  } catch (const QJKZLException& error) {
    EXPECT_STREQ(error.message(), "sprite_get_convex_hull takes 1 or 2 parameters, called with 3\n");
  }
  Setting<bool> suppressed(g_fSuppressErrors, true);
  EXPECT_EQ(Call({Real(0), Real(3), Real(1)}).size(), 8u);  // goes on without a limit
  EXPECT_TRUE(Call({}).empty());
}
}  // namespace
