// Every layer built-in against the arguments and rooms scripts get wrong:
// errors are answers, but nothing may crash and no room but the target may
// change.
#include <sstream>

#include "Files/Function/Common/NotAvailableYet.h"
#include "Files/Function/Layer/LayerHandlers.h"
#include "tests/Files/Function/Layer/LayerBuiltinsTestSupport.h"

namespace layer_builtins_test {
namespace {

using Ops = CLayerManager;

// The layers of a room with their depths, types and element ids.
std::string Signature(const CRoom* room) {
  // Elements enter by id and order alone, so a layer with elements 7 and 8 ends in "[7 8 ]"; a new
  // coordinate or name inside an element does not show.
  std::ostringstream out;
  for (const CLayer* l = room->m_pLayersFirst; l != nullptr; l = l->m_pNext) {
    out << l->m_id << '@' << l->m_depth << '/' << l->m_layerType << (l->m_visible ? 'v' : 'h') << '[';
    for (const CLayerElementBase* e = l->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      out << e->m_id << ' ';
    out << ']';
  }
  return out.str();
}

// Runs each bound built-in through eight scenarios and compares room signatures around the calls.
TEST_F(LayerBuiltinsTest, EveryBuiltinSurvivesBadArgumentsAndTouchesOnlyItsTargetRoom) {
  const int target = Template();
  const int bystander = Template();
  int sprite = -1;  // of the running room: an element of another kind for most
  for (CRoom* room : {Room(), Room_Data(target), Room_Data(bystander)}) {
    // The layer has the same name in all three rooms, so a built-in that looks in the wrong room
    // finds something to change and the signature shows it.
    CLayer* layer = Ops::AddLayer(room, 0, "l");
    const int id = Ops::AddNewElement(room, layer, Ops::GetNewSpriteElement(), false);
    if (room == Room()) sprite = id;
  }
  Ops::AddInstanceToLayer(Room(), Ops::GetLayerFromName(Room(), "l"), Live(instance_test::kPlain, 100001), 0);
  // Taken once for the whole run, because no scenario may change this room.
  const std::string bystanderBefore = Signature(Room_Data(bystander));

  enum Scenario {
    kWrongCount,
    kNoRoom,
    kMissingLayer,
    kMissingElement,
    kOtherKind,
    kOtherTag,
    kUndefined,
    kTemplate,
    // Counts the scenarios and bounds the loop; kScenarioNames must keep the same order.
    kScenarios
  };
  static const char* const kScenarioNames[] = {"wrong count",     "no room",           "missing layer",
                                               "missing element", "other kind",        "other tag",
                                               "undefined",       "template as target"};
  int checked = 0;
  int names = 0;
  for (int index = 0; index < the_numb; ++index) {
    // Names still bound to the placeholder are left out of both totals.
    if (the_functions[index].f_routine == F_NotAvailableYet) continue;
    const char* name = the_functions[index].f_name;
    const int count = the_functions[index].f_argnumb;
    ++names;
    for (int scenario = 0; scenario < kScenarios; ++scenario) {
      SCOPED_TRACE(std::string(name) + ": " + kScenarioNames[scenario]);
      // Both globals are set afresh each time, so a null room or a target left by the previous
      // call does not carry over.
      Run_Room = scenario == kNoRoom ? nullptr : Room();
      Ops::m_nTargetRoom = scenario == kTemplate ? target : -1;
      // An earlier built-in may have destroyed or renamed the layer. It is put back before
      // runningBefore is taken, so the repair does not count as a change.
      for (CRoom* room : {Room(), Room_Data(target)})
        if (Ops::GetLayerFromName(room, "l") == nullptr) Ops::AddLayer(room, 0, "l");
      const std::string runningBefore = Signature(Room());
      std::vector<RValue> args;
      const int given = scenario == kWrongCount ? count + 1 : count;
      // Only the first argument varies with the scenario; the later ones are the number 1.
      for (int i = 0; i < given; ++i) {
        if (i > 0) {
          args.push_back(Number(1));
          continue;
        }
        switch (scenario) {
          case kMissingLayer:
            args.push_back(Str("nope"));
            break;
          case kMissingElement:
            args.push_back(Number(999));
            break;
          case kOtherKind:
            args.push_back(Number(sprite));
            break;
          case kOtherTag:
            args.push_back(Ref(REFTYPE_SPRITE, 0));
            break;
          case kUndefined:
            args.push_back(Undefined());
            break;
          // Wrong count, no room and template as target pass a real layer name, so the name is not
          // what goes wrong.
          default:
            args.push_back(Str("l"));
            break;
        }
      }
      g_fSuppressErrors = true;
      EXPECT_NO_THROW(Call(name, args));
      g_fSuppressErrors = false;
      EXPECT_EQ(Signature(Room_Data(bystander)), bystanderBefore);
      // In the other scenarios the running room is itself the target and may change.
      if (scenario == kTemplate) {
        EXPECT_EQ(Signature(Room()), runningBefore);
      }
      ++checked;
    }
  }
  // Layers and instances; backgrounds, sprites and legacy tiles; tilemaps,
  // tilesets and tile words; sequence elements; text elements.
  EXPECT_EQ(names, 43 + 24 + 27 + 21 + 28 + 4 + 12 + 27 + 40);
  EXPECT_EQ(checked, names * kScenarios);
}

}  // namespace
}  // namespace layer_builtins_test
