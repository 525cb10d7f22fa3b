/*
 * Builds a small game world for the drawing tests and records the draw events delivered in it.
 * Setup writes an object list to an in-memory image, loads it through the real loader, and opens a
 * 640 by 480 window on a recording back end with a room of the same size. All draw events lead to
 * one compiled function, which appends a line to a shared trace and then calls an optional hook.
 * Tests add layers, instances and views, run a walk and take the trace. Teardown undoes the global
 * state, so a test may tear down and set up again within its own body.
 */
#include "tests/Files/RoomDraw/DrawTestSupport.h"

#include "Files/Camera/Camera.h"
#include "Files/Camera/CameraManager.h"
#include "Files/Camera/ViewCameras.h"
#include "Files/Code/CodeUnit.h"
#include "Files/Code/Collector.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/HandleValidation.h"
#include "Files/Code/NewRoom.h"
#include "Files/Code/ScriptError.h"
#include "Files/Event/ObjectLists.h"
#include "Files/GameReader/GameImage.h"
#include "Files/GameReader/HeaderFields.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Graphics/ViewArea.h"
#include "Files/Graphics/ViewFrustum.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Object/ObjectKZ.h"
#include "Files/Object/ObjectTable.h"
#include "Files/RoomDraw/RoomDraw.h"
#include "Files/Script/CodeBinding.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Step/Step.h"
#include "Files/Step/StepHooks.h"
#include "tests/Files/Sprite/SpriteTestSupport.h"
#include "tests/common/GameTablesTeardown.h"
#include "tools/gamedata/ObjectWriter.h"

namespace draw_test {

namespace {

// The recording function has no access to the fixture, so setup leaves a pointer to its back end
// here.
TextureBackEnd* g_traceBackEnd = nullptr;

// Counts any clear that includes colour, even together with depth or stencil, since the flags are
// tested as bits. The total covers calls since the log was last emptied.
size_t CountColourClears(const TextureBackEnd& backEnd) {
  size_t count = 0;
  for (const GraphicsCall& call : backEnd.Calls(GraphicsOp::Clear))
    if ((call.b & kClearColour) != 0) ++count;
  return count;
}

// Writes the event number, view and instance id, as in "72 v0 #" followed by the id. With clear
// tracing on, a suffix such as " c1" tells how many colour clears came before this event.
void RecordDraw(CInstance* self, CInstance*) {
  std::string line = std::to_string(Current_Event_Number) + " v" + std::to_string(Current_View) + " #" +
                     std::to_string(self->i_id);
  if (TraceClears()) line += " c" + std::to_string(CountColourClears(*g_traceBackEnd));
  Trace().push_back(line);
  // The hook runs after the line is stored, so it can extend the last trace entry.
  if (OnDraw()) OnDraw()(self);
}

// The cast hides the real signature from the compiler, so a function passed here must take the
// parameters that object events are called with.
template <typename F>
PFUNC_QJC AsEntry(F* function) {
  return reinterpret_cast<PFUNC_QJC>(reinterpret_cast<void*>(function));
}

QJCompiledFunction g_drawFunctions[] = {
    {"kzl_Object_obj_drawer_Draw_0", AsEntry(RecordDraw), nullptr},
};

gamedata::EventSpec DrawEvent(int subtype) {
  gamedata::EventSpec spec;
  spec.type = 8;
  spec.subtype = subtype;
  // All events share code entry 0, so the recording function can tell them apart only by the
  // current event number.
  spec.codeIndex = 0;
  return spec;
}

}  // namespace

std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

bool& TraceClears() {
  static bool on = false;
  return on;
}

std::function<void(CInstance* self)>& OnDraw() {
  static std::function<void(CInstance*)> action;
  return action;
}

void DrawWorld::SetUp() {
  Trace().clear();
  TraceClears() = false;
  OnDraw() = nullptr;
  g_traceBackEnd = &m_backEnd;
  Graphics_SetBackEnd(&m_backEnd);
  GR_Texture_Init();
  Sprite_Init();
  g_fGarbageCollection = false;
  g_fQJC = true;
  // The count has to match the number of entries in the table above.
  QJC_StubSetFunctionTable(g_drawFunctions, 1);
  gamedata::ObjectListSpec objects;
  gamedata::ObjectSpec drawer;
  drawer.name = "obj_drawer";
  // This object alone answers 64 and 74 to 77, while 0, 72 and 73 are shared with the third
  // object, giving tests events with one answering object and with two.
  for (int subtype : {0, 64, 72, 73, 74, 75, 76, 77}) drawer.events.push_back(DrawEvent(subtype));
  gamedata::ObjectSpec plain;
  plain.name = "obj_plain";
  gamedata::ObjectSpec drawer2;
  drawer2.name = "obj_drawer2";
  for (int subtype : {0, 72, 73}) drawer2.events.push_back(DrawEvent(subtype));
  // List positions 0, 1 and 2 become the object indices passed to Add, so reordering would change
  // what tests create.
  objects.objects = {drawer, plain, drawer2};
  gamedata::GameDataWriter writer;
  gamedata::WriteObjects(writer, objects, 15);
  // The image stays in a member because the loaders are handed pointers into its bytes, which must
  // not move while the tables are in use.
  m_image = writer.Finish();
  g_wadVersion = 15;
  Wad_SetImage(m_image.data(), uint32_t(m_image.size()));
  Object_Init();
  // Eight bytes of file header come first; the chunk then has a tag, its size at +4 and its data
  // at +8.
  uint8_t* objt = m_image.data() + 8;
  const uint32_t objtSize = ReadU32LE(objt + 4);
  ASSERT_TRUE(Object_Load(objt + 8, objtSize, m_image.data()));
  CreateDummyObject();
  Create_Object_Lists();
  New_Room = ROOM_CHANGE_NONE;
  room_maxid = 100000;

  m_backEnd.OpenWindow(nullptr, 640, 480, 0);
  CameraManager_Reset();
  ViewCameras_Reset();
  ViewArea_Reset();
  CreateDefaultCamera();
  // Counters restart from zero, so layers and elements get the same ids however many worlds were
  // built before.
  CLayerManager::m_CurrentLayerID = 0;
  CLayerManager::m_LayerIDWatermark = 0;
  CLayerManager::m_CurrentElementID = 0;
  CLayerManager::Init();
  RoomDraw_Reset();
  m_room = std::make_unique<CRoom>();
  m_room->m_width = 640;
  m_room->m_height = 480;
  // Run_Room only borrows the room; the fixture owns it and clears this pointer in teardown.
  Run_Room = m_room.get();
  Current_View = 0;
}

// Order matters: the layers are cleaned while their room still exists, and textures are released
// before the back end is detached.
void DrawWorld::TearDown() {
  OnDraw() = nullptr;
  CLayerManager::ForgetScriptInstance();
  CLayerManager::CleanRoomLayers(m_room.get());
  m_room.reset();
  Run_Room = nullptr;
  CLayerManager::Close();
  RoomDraw_Reset();
  CameraManager_Reset();
  ViewCameras_Reset();
  ViewArea_Reset();
  Transforms3D_Reset();
  Step_ResetHooks();
  Step_Reset();
  Room_SetLayerManager(nullptr);
  runner_test::FreeGameTables();
  FINALIZE_Sprite_Main();
  g_fGarbageCollection = true;
  Current_View = 0;
  CSprite::ms_ignoreCull = false;
  GR_Texture_End();
  ViewFrustum_Reset();
  Graphics_SetBackEnd(nullptr);
  GraphicsBackEnd_Reset();
  g_States = RenderStateManager();
  ScriptErrors_Reset();
  room_maxid = kFirstInstanceId - 1;
}

CLayer* DrawWorld::Layer(int depth, int type, const char* name) {
  return CLayerManager::AddLayer(m_room.get(), depth, name, type);
}

CInstance* DrawWorld::Add(CLayer* layer, int object, float x, float y) {
  CInstance* instance = m_room->AddInstance(x, y, layer, object);
  instance->i_flags |= INSTANCE_CREATED;
  return instance;
}

// The camera always looks from 0, 0, so a view size different from the port size scales the
// drawing. Showing one view switches views on for the whole room.
void DrawWorld::ShowView(int index, int portX, int portY, int portW, int portH, float viewW, float viewH) {
  CViewKZ& view = m_room->m_Views[index];
  view.visible = true;
  view.xport = portX, view.yport = portY, view.wport = portW, view.hport = portH;
  view.wview = viewW, view.hview = viewH;
  CCamera* camera = g_CM.CreateCamera();
  camera->SetViewX(0);
  camera->SetViewY(0);
  camera->SetViewWidth(viewW);
  camera->SetViewHeight(viewH);
  // Built only after position and size are set, as the view is derived from them.
  camera->BuildView();
  view.cameraID = camera->GetID();
  m_room->m_enableViews = true;
}

// Needs the texture and sprite tables from setup. The page is created first because the frame
// entries refer to it by index.
void DrawWorld::LoadSprite(bool nineSlice) {
  m_page = GR_Texture_Create_Empty(64, 64, false, false, eTextureFormat_RGBA8);
  gamedata::SpriteSpec spec = sprite_test::Named("spr_test", 3);
  spec.frames = {0, 1, 2};
  spec.width = spec.height = 8;
  spec.bboxRight = spec.bboxBottom = 7;
  if (nineSlice) {
    spec.version = 3;
    spec.nineSlice = gamedata::NineSliceSpec{2, 2, 2, 2, true, {0, 0, 0, 0, 0}};
  }
  std::vector<gamedata::PageEntrySpec> entries;
  // The three 8 by 8 frames sit side by side at x = 0, 8 and 16 on the page.
  for (int i = 0; i < 3; ++i) entries.push_back({int16_t(8 * i), 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(m_page)});
  ASSERT_TRUE(sprite_test::LoadSprites({spec}, entries, m_spriteImage, true));
}

size_t DrawWorld::ColourClears() const { return CountColourClears(m_backEnd); }

std::vector<std::string> DrawWorld::TakeTrace() {
  std::vector<std::string> lines;
  // Swapping with an empty list hands over the lines and empties the trace in one step.
  lines.swap(Trace());
  return lines;
}

std::vector<std::string> DrawWorld::Lines(int subtype) const {
  std::vector<std::string> lines;
  // The trailing space keeps a number from matching a longer one that starts with the same digits:
  // 7 does not match "72 v0". Unlike TakeTrace, this leaves the trace in place.
  const std::string prefix = std::to_string(subtype) + " ";
  for (const std::string& line : Trace())
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace draw_test
