// A room built in code drawn through two views by the real driver (Mesa's
// software renderer) and compared with a reference image: a colour
// background, a tiled background strip, legacy tiles, sprite elements and
// instances at several depths; and a room whose creation code changes its
// elements through the layer built-ins. A missing or different reference
// leaves the drawn image beside the test binary (roomdraw_<name>.actual.png).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/IBuffer.h"
#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefString.h"
#include "Files/Event/ObjectLists.h"
#include "Files/Graphics/ImageDecode.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "Files/Instance/Instance.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/Room/LayerManager.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Sprite/SpriteTable.h"
#include "ImageEncoders.h"
#include "OpenGLFixtures.h"
#include "common/TestDataDir.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"

namespace {

constexpr int kTolerance = 3;  // per channel, for the driver's rounding

class RoomDrawPixels : public RealGLTest {
 protected:
  void SetUp() override {
    RealGLTest::SetUp();
    g_States.SetRenderState(eRenderState_AlphaBlendEnable, 1);  // as a game draws
    GR_Texture_Init();
    Sprite_Init();
    // Frame 0: a checker of orange and white 2 x 2 squares; frame 1: a green
    // disc on transparent pixels.
    std::vector<uint8_t> pixels(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint8_t* p = &pixels[size_t(y * 16 + x) * 4];
        if (x < 8) {
          const bool light = ((x / 2) + (y / 2)) % 2 == 0;
          p[0] = 0xFF, p[1] = light ? 0xFF : 0x80, p[2] = light ? 0xFF : 0x00, p[3] = 0xFF;
        } else {
          const int dx = 2 * (x - 8) - 7, dy = 2 * y - 7;
          const bool inside = dx * dx + dy * dy <= 49;
          p[0] = 0x20, p[1] = 0xC0, p[2] = 0x20, p[3] = inside ? 0xFF : 0x00;
        }
      }
    }
    m_page =
        GR_Texture_Create_And_Fill(16, 8, pixels.data(), unsigned(pixels.size()), eTextureFormat_RGBA8, 0);
    gamedata::SpriteSpec tile = sprite_test::Named("spr_tile", 1);
    tile.frames = {0};
    tile.width = tile.height = 8;
    gamedata::SpriteSpec ball = sprite_test::Named("spr_ball", 1);
    ball.frames = {1};
    ball.width = ball.height = 8;
    ball.xorigin = ball.yorigin = 4;
    const auto page = int16_t(m_page);
    const std::vector<gamedata::PageEntrySpec> entries = {{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, page},
                                                          {8, 0, 8, 8, 0, 0, 8, 8, 8, 8, page}};
    ASSERT_TRUE(sprite_test::LoadSprites({tile, ball}, entries, m_image));

    g_fGarbageCollection = false;
    Object_Init();
    CreateDummyObject();
    m_object = Object_Add();
    Object_Data(m_object)->m_SpriteIndex = 1;
    Create_Object_Lists();
    room_maxid = 100000;
    CameraManager_Reset();
    ViewCameras_Reset();
    CreateDefaultCamera();
    CLayerManager::m_CurrentLayerID = 0;
    CLayerManager::m_CurrentElementID = 0;
    CLayerManager::Init();
    RoomDraw_Reset();
    m_room = std::make_unique<CRoom>();
    m_room->m_width = 96;
    m_room->m_height = 48;
    m_room->m_clearDisplayBuffer = true;
    Run_Room = m_room.get();
  }
  void TearDown() override {
    Graphics::Flush();
    CLayerManager::CleanRoomLayers(m_room.get());
    m_room.reset();
    Run_Room = nullptr;
    CLayerManager::Close();
    RoomDraw_Reset();
    CameraManager_Reset();
    ViewCameras_Reset();
    ViewArea_Reset();
    ViewFrustum_Reset();
    Room_SetLayerManager(nullptr);
    FINALIZE_Instance_Class();
    FINALIZE_Object_Lists();
    FINALIZE_Object_Main();
    FINALIZE_Sprite_Main();
    GR_Texture_End();
    Wad_SetImage(nullptr, 0);
    g_fGarbageCollection = true;
    room_maxid = 99999;
    Current_View = 0;
    RealGLTest::TearDown();
  }

  void ShowView(int index, int portX, float viewX) {
    CViewKZ& view = m_room->m_Views[index];
    view.visible = true;
    view.xport = portX, view.yport = 0, view.wport = 32, view.hport = 48;
    view.xview = viewX, view.yview = 0, view.wview = 32, view.hview = 48;
    CCamera* camera = g_CM.CreateCamera();
    camera->SetViewX(viewX);
    camera->SetViewY(0);
    camera->SetViewWidth(32);
    camera->SetViewHeight(48);
    camera->BuildView();
    view.cameraID = camera->GetID();
    m_room->m_enableViews = true;
  }
  CLayerBackgroundElement* Background(int depth, int sprite, uint32_t blend) {
    CLayer* layer = CLayerManager::AddLayer(m_room.get(), depth, nullptr);
    CLayerBackgroundElement* element = CLayerManager::GetNewBackgroundElement();
    element->m_pBackground = new CBackKZ2();
    element->m_pBackground->index = sprite;
    element->m_pBackground->blend = int32_t(blend);
    CLayerManager::AddNewElement(m_room.get(), layer, element, false);
    return element;
  }
  void Tile(CLayer* layer, float x, float y, int left, int top, int size, float scale) {
    CLayerTileElement* tile = CLayerManager::GetNewTileElement();
    tile->m_visible = true;
    tile->m_index = 0;
    tile->m_x = x, tile->m_y = y;
    tile->m_xo = left, tile->m_yo = top;
    tile->m_w = tile->m_h = size;
    tile->m_xscale = tile->m_yscale = scale;
    CLayerManager::AddNewElement(m_room.get(), layer, tile, false);
  }
  void SpriteElement(CLayer* layer, float x, float y, float scale, float angle) {
    CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
    sprite->m_spriteIndex = 1;
    sprite->m_x = x, sprite->m_y = y;
    sprite->m_scaleX = sprite->m_scaleY = scale;
    sprite->m_angle = angle;
    CLayerManager::AddNewElement(m_room.get(), layer, sprite, false);
  }

  // The window against tests/data/roomdraw/<name>.png.
  void ExpectImage(const std::string& name) {
    Graphics::Flush();
    Image actual;
    actual.width = GLHarness_Width();
    actual.height = GLHarness_Height();
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) {
        const uint32_t pixel = GLHarness_Pixel(x, y) | 0xFF000000u;  // the window's alpha is not drawn
        for (int c = 0; c < 4; ++c) actual.rgba.push_back(uint8_t(pixel >> (8 * c)));
      }
    }
    const std::string path = std::string(RUNNER_TEST_DATA_DIR) + "/roomdraw/" + name + ".png";
    std::ifstream file(path, std::ios::binary);
    const Bytes png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    const unsigned char* expected =
        png.empty() ? nullptr : ReadPNGFile(png.data(), int(png.size()), &width, &height, false);
    int worst = 256;
    if (expected != nullptr && width == actual.width && height == actual.height) {
      worst = 0;
      for (size_t i = 0; i < actual.rgba.size(); ++i)
        worst = std::max(worst, std::abs(int(actual.rgba[i]) - int(expected[i])));
    }
    if (worst <= kTolerance) return;
    const Bytes written = EncodeRGBAPNG(actual);
    std::ofstream("roomdraw_" + name + ".actual.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(written.data()), std::streamsize(written.size()));
    ADD_FAILURE() << path << ": largest channel difference " << worst << " (missing or unreadable: 256)";
  }

  int m_page = -1;
  int m_object = -1;
  std::vector<uint8_t> m_image;
  std::unique_ptr<CRoom> m_room;
};

TEST_F(RoomDrawPixels, ARoomThroughTwoViews) {
  // View 0 shows the room's left third, view 1 its right third.
  ShowView(0, 0, 0);
  ShowView(1, 32, 64);
  Background(400, -1, 0x402000);                                  // dark blue everywhere
  CLayerBackgroundElement* strip = Background(300, 0, 0xFFFFFF);  // checker along the bottom
  strip->m_pBackground->htiled = true;
  strip->m_pLayer->m_yoffset = 36;
  CLayer* tiles = CLayerManager::AddLayer(m_room.get(), 200, nullptr);
  Tile(tiles, 4, 4, 0, 0, 4, 2.0f);   // an 8 x 8 corner of the checker, left view
  Tile(tiles, 80, 6, 2, 2, 4, 3.0f);  // a 12 x 12 part, right view
  CLayer* sprites = CLayerManager::AddLayer(m_room.get(), 50, nullptr);
  SpriteElement(sprites, 24, 20, 1.5f, 0);
  SpriteElement(sprites, 72, 30, 2.0f, 45);
  // Instances behind and in front of the sprite elements.
  m_room->AddInstance(22, 22, 100, m_object);  // behind the left sprite, shows at its edge
  m_room->AddInstance(90, 36, 0, m_object);    // over the checker strip
  Draw_Room();
  ExpectImage("two_views");
}

// A built-in called by name as compiled code calls it; its real result.
double CallBuiltin(const char* name, std::vector<RValue> args) {
  const int index = Function_FindBuiltin(name);
  EXPECT_GE(index, 0) << name;
  RValue result;
  RValue_SetUndefined(&result);
  if (index >= 0) the_functions[index].f_routine(result, nullptr, nullptr, int(args.size()), args.data());
  for (RValue& value : args) FREE_RValue(&value);
  const double answer = result.Kind() == VALUE_REAL ? result.val : -1e9;
  FREE_RValue(&result);
  return answer;
}
RValue Num(double number) {
  RValue value;
  RValue_SetReal(&value, number);
  return value;
}
RValue Text(const char* text) {
  RValue value;
  RValue_SetUndefined(&value);
  QJCreateString(&value, text);
  return value;
}

// The ids the room data gave its elements, for the creation code below.
struct CreationIds {
  int sky, ballA, ballB, ballC;
};
CreationIds& Ids() {
  static CreationIds ids;
  return ids;
}

// The room's creation code: recolours the sky, lays a tiled strip on the
// ground layer, moves, scales, tints, turns and swaps the sprite elements,
// removes one and adds a half-transparent one.
void LayerCreationCode(CInstance*, CInstance*) {
  const CreationIds& ids = Ids();
  CallBuiltin("layer_background_blend", {Num(ids.sky), Num(0x204000)});
  const double ground = CallBuiltin("layer_background_create", {Text("GROUND"), Num(0)});
  CallBuiltin("layer_background_htiled", {Num(ground), Num(1)});
  CallBuiltin("layer_sprite_x", {Num(ids.ballA), Num(24)});
  CallBuiltin("layer_sprite_y", {Num(ids.ballA), Num(20)});
  CallBuiltin("layer_sprite_xscale", {Num(ids.ballA), Num(1.5)});
  CallBuiltin("layer_sprite_yscale", {Num(ids.ballA), Num(1.5)});
  CallBuiltin("layer_sprite_blend", {Num(ids.ballA), Num(0x00FFFF)});
  CallBuiltin("layer_sprite_change", {Num(ids.ballB), Num(0)});
  CallBuiltin("layer_sprite_x", {Num(ids.ballB), Num(72)});
  CallBuiltin("layer_sprite_y", {Num(ids.ballB), Num(14)});
  CallBuiltin("layer_sprite_xscale", {Num(ids.ballB), Num(2)});
  CallBuiltin("layer_sprite_yscale", {Num(ids.ballB), Num(2)});
  CallBuiltin("layer_sprite_angle", {Num(ids.ballB), Num(45)});
  CallBuiltin("layer_sprite_destroy", {Num(ids.ballC)});
  const double added = CallBuiltin("layer_sprite_create", {Text("things"), Num(88), Num(30), Num(1)});
  CallBuiltin("layer_sprite_alpha", {Num(added), Num(0.5)});
}

TEST_F(RoomDrawPixels, ARoomChangedByItsCreationCodeThroughTheLayerBuiltins) {
  FINALIZE_Code_Function();
  CLayerManager::InitLayerFunctions();
  CLayerManager::m_nTargetRoom = -1;
  ShowView(0, 0, 0);
  ShowView(1, 32, 64);
  // The room as its data made it: a dark blue sky, an empty ground layer 36
  // pixels down, three plain balls.
  CLayerBackgroundElement* sky = Background(400, -1, 0x402000);
  CLayer* ground = CLayerManager::AddLayer(m_room.get(), 300, "ground");
  ground->m_yoffset = 36;
  CLayer* things = CLayerManager::AddLayer(m_room.get(), 50, "things");
  const auto ball = [&](float x, float y) {
    CLayerSpriteElement* sprite = CLayerManager::GetNewSpriteElement();
    sprite->m_spriteIndex = 1;
    sprite->m_x = x, sprite->m_y = y;
    return CLayerManager::AddNewElement(m_room.get(), things, sprite, false);
  };
  Ids() = {sky->m_id, ball(8, 8), ball(60, 8), ball(10, 28)};
  CLayerManager::BuildRoomLayerRuntimeData(m_room.get());

  QJCompiledFunction entry = {"kzl_Room_layer_test_Create",
                              reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(LayerCreationCode)),
                              nullptr};
  CCode code(0, false);
  code.m_pCompiledEntry = &entry;
  code.m_scriptFlagOrOffset = 0;  // an event: (self, other)
  RValue result;
  RValue_SetUndefined(&result);
  EXPECT_NO_THROW(Code_Execute(nullptr, nullptr, &code, &result, 0));
  code.m_pCompiledEntry = nullptr;
  FREE_RValue(&result);

  Draw_Room();
  ExpectImage("layer_builtins");
  FINALIZE_Code_Function();
}

TEST_F(RoomDrawPixels, OverlappingSpriteElementsKeepWhichIsOnTopThroughASavedLayer) {
  ShowView(0, 0, 0);
  CLayer* layer = CLayerManager::AddLayer(m_room.get(), 50, "things");
  const auto element = [&](int sprite, float x, float y) {
    CLayerSpriteElement* e = CLayerManager::GetNewSpriteElement();
    e->m_spriteIndex = sprite;
    e->m_x = x, e->m_y = y;
    e->m_scaleX = e->m_scaleY = 2;
    CLayerManager::AddNewElement(m_room.get(), layer, e, false);
  };
  element(0, 10, 10);  // the checker, 16 x 16 from (10, 10)
  element(1, 18, 18);  // the green disc on the same square, hidden under it
  CLayerManager::BuildRoomLayerRuntimeData(m_room.get());
  const auto drawn = [] {
    Draw_Room();
    Graphics::Flush();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < GLHarness_Height(); ++y)
      for (int x = 0; x < GLHarness_Width(); ++x) pixels.push_back(GLHarness_Pixel(x, y) & 0xFFFFFFu);
    return pixels;
  };
  const auto shows = [](const std::vector<uint32_t>& pixels, uint32_t colour) {
    return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
  };
  constexpr uint32_t kGreen = 0x20C020u, kOrange = 0x0080FFu;  // as read back: blue, green, red
  const std::vector<uint32_t> before = drawn();
  ASSERT_TRUE(shows(before, kOrange));
  ASSERT_FALSE(shows(before, kGreen));

  // Saved and loaded twice: the second load reads what the first made.
  IBuffer save(256, eBuffer_Format_Grow, 1);
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    save.Seek(eBuffer_Start, 0);
    CLayerManager::GetLayerFromName(m_room.get(), "things")->Serialize(&save);
    CLayerManager::CleanRoomLayers(m_room.get());
    save.Seek(eBuffer_Start, 0);
    ASSERT_TRUE(CLayerManager::DeSerializeLayer(m_room.get(), &save));
    EXPECT_EQ(drawn(), before);
  }
  // The other order shows the disc: the image tells the two orders apart.
  CLayer* loaded = CLayerManager::GetLayerFromName(m_room.get(), "things");
  CLayerElementBase* first = loaded->m_elements.m_pFirst;
  loaded->m_elements.Unlink(first);
  loaded->m_elements.AddTail(first);
  EXPECT_TRUE(shows(drawn(), kGreen));
}

}  // namespace
