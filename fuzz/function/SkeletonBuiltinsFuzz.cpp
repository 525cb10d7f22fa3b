// Calls every skeleton_* and draw_skeleton* built-in through the registry
// with 0 to 12 arguments of every kind (sprite references live and not,
// names the skeleton has and does not, the instance's id, ds indices,
// numbers, arrays) with self an instance showing a skeleton sprite, on the
// null back end, in whatever order the input gives: its skeleton keeps what
// earlier calls did to it. The skeleton has regions, a mesh, a clipping
// outline, a bounding box, events and two animations. Script errors are
// expected answers; anything the sanitizers see is a fault.
//
// Input: a byte choosing the built-in, a byte giving the argument count,
// then per argument a kind byte and its payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Animation/SkelScramble.h"
#include "Files/Code/FunctionRegistry.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/DataStructures/DsList.h"
#include "Files/DataStructures/DsPools.h"
#include "Files/DataStructures/DsService.h"
#include "Files/Function/Graphics/GraphicFunctions.h"
#include "Files/Instance/Instance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "fuzz/function/BuiltinFuzzInput.h"

namespace {

constexpr int kMaxArguments = 12;
constexpr int kSelfId = 100001;

const char* const kAtlas = "p.png\nsize: 8,8\nbody\n  bounds: 0,0,8,8\n";
const char* const kJson = R"({
  "skeleton": {"spine": "4.0"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 10, "rotation": 30}],
  "slots": [{"name": "clip", "bone": "root", "attachment": "cut"},
            {"name": "body", "bone": "root", "attachment": "body", "blend": "additive", "dark": "112233"},
            {"name": "skin", "bone": "arm", "attachment": "skin"},
            {"name": "hit", "bone": "arm", "attachment": "hit"}],
  "skins": [{"name": "default", "attachments": {
    "clip": {"cut": {"type": "clipping", "end": "skin", "vertexCount": 5,
                     "vertices": [-10, -10, 10, -10, 0, 0, 10, 10, -10, 10]}},
    "body": {"body": {"width": 16, "height": 8}},
    "skin": {"skin": {"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 1, 1, 0, 1],
                      "triangles": [0, 1, 2, 2, 3, 0], "vertices": [0, 0, 8, 0, 8, 8, 0, 8], "hull": 4}},
    "hit": {"hit": {"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0, 20, 0, 0, 20]}}}},
            {"name": "other", "attachments": {"body": {"body": {"width": 4, "height": 4}}}}],
  "events": {"step": {"int": 1, "float": 0.5, "string": "s"}},
  "animations": {
    "walk": {"bones": {"arm": {"rotate": [{"value": 0}, {"time": 1, "value": 90}]}},
             "events": [{"time": 0.5, "name": "step"}]},
    "wave": {"slots": {"body": {"rgba": [{"color": "ff0000ff"}, {"time": 0.5, "color": "00ff0080"}]}}}
  }
})";

const char* const kNames[] = {"walk", "wave",    "body",  "skin", "hit", "clip", "root",
                              "arm",  "default", "other", "step", "cut", "",     "missing"};

CInstance* g_self = nullptr;

// The sweep after every call keeps what the container reaches; self is kept
// by being a root of its own.
QJObjectBase* SelfRoot() { return g_self; }

QJRValue SkeletonArgument(Input& input) {
  QJRValue value;
  switch (input.Byte() % 5) {
    case 0:
      value.kind = VALUE_REF;
      value.v64 = MakeRefPayload(REFTYPE_SPRITE, static_cast<int8_t>(input.Byte() % 4) - 1);
      return value;
    case 1:
      return QJRValue(kNames[input.Byte() % std::size(kNames)]);
    case 2:  // the instance's id, a ds index, small numbers
      return QJRValue(
          static_cast<double>(input.Byte() % 2 == 0 ? kSelfId : static_cast<int>(input.Byte() % 6) - 1));
    default:
      return Argument(input, 0);
  }
}

bool Wanted(const std::string& name) {
  return name.rfind("skeleton_", 0) == 0 || name.rfind("draw_skeleton", 0) == 0 ||
         name == "draw_enable_skeleton_blendmodes" || name == "draw_get_enable_skeleton_blendmodes";
}

void Finish() {
  delete g_self;
  g_self = nullptr;
  FINALIZE_Sprite_Main();
}

std::vector<int> Targets() {
  InitGraphicFunctions();
  Sprite_Init();
  std::vector<uint8_t> json(kJson, kJson + std::strlen(kJson)), atlas(kAtlas, kAtlas + std::strlen(kAtlas));
  skel::SkelText_Scramble(json.data(), json.size());
  skel::SkelText_Scramble(atlas.data(), atlas.size());
  std::vector<uint8_t> page(16 + 8 * 8 * 4, 0xFF);
  const uint8_t header[16] = {'R', 'A', 'W', ' ', 8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  std::memcpy(page.data(), header, sizeof header);
  CSprite* sprite = Sprite_Data(Sprite_AddEmpty());
  sprite->i_kind = SPRITE_KIND_SKELETON;
  sprite->i_numFrames = kSkeletonFrameCount;
  sprite->i_collisionKind = COLLISION_KIND_SKELETON;
  sprite->i_skeleton = new CSkeletonSprite(json.data(), uint32_t(json.size()), atlas.data(),
                                           uint32_t(atlas.size()), page.data(), uint32_t(page.size()), 8, 8);
  if (!sprite->i_skeleton->HasData()) std::abort();  // the harness's own data must read
  Sprite_AddEmpty();                                 // a sprite that is no skeleton
  g_self = new CInstance(40, 30, kSelfId, -1, false);
  g_self->i_spriteindex = 0;
  g_self->SetID(kSelfId, true);
  GC_AddDynamicRootSource(SelfRoot);
  // A list and a map for the built-ins that fill them.
  const int list = thelists.FindFree();  // grows the table: index first
  thelists.items[list] = new CDS_List();
  CreateDsMap(0);
  std::atexit(Finish);
  std::vector<int> targets;
  for (int i = 0; i < the_numb; ++i)
    if (Wanted(the_functions[i].f_name)) targets.push_back(i);
  return targets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<int> targets = Targets();
  EnsureTestObjectContainer();
  Input input(data, size);
  const int index = targets[input.Byte() % targets.size()];
  const int count = input.Byte() % (kMaxArguments + 1);
  {
    std::vector<QJRValue> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(SkeletonArgument(input));
    std::vector<RValue*> pointers;
    for (QJRValue& argument : arguments) pointers.push_back(&argument);
    QJRValue result;
    try {
      QJKZL_CallLegacyFunction(g_self, g_self, result, count, index, pointers.data());
    } catch (const QJKZLException&) {
    }
  }
  NurseryReset();
  SweepUnreachableForTest();
  return 0;
}
