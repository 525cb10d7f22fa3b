/*
 * Gives each layer or room test a running room and a freshly started layer manager. SetUp zeroes
 * the manager's id counters, starts it, makes the room and points the debug console at a recorder;
 * TearDown takes all of this down again. The order there matters: layers and elements go back to
 * the manager's pools before the manager closes, and the base fixture goes last. The small queries
 * walk the linked lists directly, so a test can compare a whole order of ids or depths in one
 * line.
 */
#pragma once

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Files/Base/Console.h"
#include "Files/Base/MemoryManager.h"
#include "Files/Instance/Room.h"
#include "Files/Instance/RoomHooks.h"
#include "Files/Room/LayerManager.h"
#include "Files/Room/LayerSeams.h"
#include "tests/Files/Instance/InstanceTestSupport.h"

namespace layer_test {

// Keeps the formatted lines written to it.
struct RecordingLines : tagIConsole {
  std::vector<std::string> lines;
  bool Create(const wchar_t*, bool) override { return true; }
  void Output(const char* format, ...) override {
    char text[512];
    va_list args;
    va_start(args, format);
    // Text beyond 511 characters is cut off, and the result still ends in a NUL.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    lines.emplace_back(text);
  }
};

// A running room with the layer manager installed; instances made with
// Instance() are freed after the room.
class LayerTest : public instance_test::InstanceTest {
 protected:
  void SetUp() override {
    InstanceTest::SetUp();
    // These counters are static and outlive a room, so they are zeroed to keep ids independent of
    // the tests that ran before.
    CLayerManager::m_CurrentLayerID = 0;
    CLayerManager::m_LayerIDWatermark = 0;
    CLayerManager::m_CurrentElementID = 0;
    CLayerManager::Init();
    m_room = std::make_unique<CRoom>();
    m_savedConsole = dbg_csol;
    dbg_csol = &m_lines;
  }
  void TearDown() override {
    dbg_csol = m_savedConsole;
    CLayerManager::CleanRoomLayers(m_room.get());
    m_room.reset();
    // Parked UI layers hang on the manager's own list instead of the room's, so each is unlinked,
    // emptied and given back here. Taking the first entry until none is left avoids walking a list
    // while it changes.
    while (CLayer* parked = CLayerManager::g_TransitioningUILayers.m_pFirst) {
      CLayerManager::g_TransitioningUILayers.Unlink(parked);
      while (CLayerElementBase* e = parked->m_elements.m_pFirst) {
        parked->m_elements.Unlink(e);
        GiveBack(e);
      }
      qj_free(parked->m_pName);
      CLayerManager::m_LayerPool.Give(parked);
    }
    Room_SetDestroyCommand(nullptr);
    Layer_SetSeams(nullptr);
    CLayerManager::Close();
    InstanceTest::TearDown();
  }

  // The kinds tests park on UI layers.
  static void GiveBack(CLayerElementBase* e) {
    if (e->m_type == eLayerElementType_Instance)
      CLayerManager::m_InstanceElementPool.Give(static_cast<CLayerInstanceElement*>(e));
    else if (e->m_type == eLayerElementType_Tile)
      CLayerManager::m_TileElementPool.Give(static_cast<CLayerTileElement*>(e));
    else if (e->m_type == eLayerElementType_Sprite)
      CLayerManager::m_SpriteElementPool.Give(static_cast<CLayerSpriteElement*>(e));
  }
  CInstance* Instance(float depth, int id) {
    CInstance* instance = Make(instance_test::kPlain, 0, 0, id, false);
    instance->i_depth = depth;
    return instance;
  }
  CRoom* Room() { return m_room.get(); }

  // The layers' ids from the front.
  std::vector<int> LayerIds() {
    std::vector<int> ids;
    for (CLayer* l = m_room->m_pLayersFirst; l != nullptr; l = l->m_pNext) ids.push_back(l->m_id);
    return ids;
  }
  std::vector<int> LayerDepths() {
    std::vector<int> depths;
    for (CLayer* l = m_room->m_pLayersFirst; l != nullptr; l = l->m_pNext) depths.push_back(l->m_depth);
    return depths;
  }
  // The elements' ids from the head.
  static std::vector<int> ElementIds(CLayer* layer) {
    std::vector<int> ids;
    for (CLayerElementBase* e = layer->m_elements.m_pFirst; e != nullptr; e = e->m_pNext)
      ids.push_back(e->m_id);
    return ids;
  }
  int ElementOf(CInstance* instance) {
    // The lookup answers with the address of its slot, hence the double dereference; -1 means the
    // instance has no element.
    CLayerInstanceElement** found = m_room->m_InstanceElementLookup.Find(instance->i_id);
    return found != nullptr ? (*found)->m_id : -1;
  }
  CLayer* LayerOf(CInstance* instance) { return CLayerManager::GetLayerFromID(Room(), instance->i_layer); }

  std::unique_ptr<CRoom> m_room;
  RecordingLines m_lines;
  tagIConsole* m_savedConsole = nullptr;
};

}  // namespace layer_test
