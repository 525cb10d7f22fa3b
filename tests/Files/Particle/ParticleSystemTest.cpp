// Running systems: the table, their layer elements, depth changes, clearing
// and what a room change does to them.
#include "Files/Code/HandleValidation.h"
#include "Files/Code/RefTypes.h"
#include "tests/Files/Particle/ParticleTestSupport.h"

namespace {

using particle_test::ParticleTest;

// Adds room changes to the common fixture. They are played by hand, with a second room that the
// fixture owns and takes down before the first.
class ParticleSystems : public ParticleTest {
 protected:
  // The system's element in the current room, or null.
  CLayerParticleElement* ElementOf(int system) {
    // The handle must belong to a live system, since its record is read unchecked. The cast below
    // likewise relies on the element id naming a particle element.
    CLayerElementBase* element = CLayerManager::GetElementFromID(Run_Room, System(system)->elementId);
    return static_cast<CLayerParticleElement*>(element);
  }
  // Ends the current room for the particles and starts `next` for them.
  void ChangeRoom(CRoom* next) {
    // The systems' elements sit in the old room's layers, so they are taken off while Run_Room
    // still points at that room. Only then is the next one made current and the surviving systems
    // added to it.
    ParticleSystem_RemoveAllFromLayers();
    Run_Room = next;
    ParticleSystem_AddAllToLayers();
  }
  // A second room, cleaned when the test ends.
  CRoom* NextRoom() {
    // The fixture keeps ownership and the caller gets a plain pointer. A second call in the same
    // test would free the room handed out before.
    m_next = std::make_unique<CRoom>();
    return m_next.get();
  }
  void TearDown() override {
    if (m_next != nullptr) {
      // The second room is current while its systems and layers are cleared, and is freed
      // afterwards. Run_Room then goes back to the first room, so that the base class does not
      // work on a freed one.
      Run_Room = m_next.get();
      Particle_Reset();
      CLayerManager::CleanRoomLayers(m_next.get());
      m_next.reset();
      Run_Room = Room();
    }
    ParticleTest::TearDown();
  }
  std::unique_ptr<CRoom> m_next;
};

TEST_F(ParticleSystems, ANewSystemIsClearedAndSitsAtDepthZero) {
  // Layer -1 means no given layer: the system gets a dynamic layer at its own depth, here 0. The
  // second argument makes it persistent, which shows below as destroyAtRoomEnd being false.
  const int ps = ParticleSystem_Create(-1, true);
  ASSERT_EQ(ps, 0);
  const RParticleSystem& s = *System(ps);
  EXPECT_EQ(s.assetIndex, -1);
  EXPECT_EQ(s.emitterCount, 0);
  EXPECT_TRUE(s.oldtonew);
  EXPECT_EQ(s.depth, 0);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_TRUE(s.automaticUpdate);
  EXPECT_TRUE(s.automaticDraw);
  EXPECT_EQ(s.colour, 0xFFFFFFu);
  EXPECT_EQ(s.alpha, 1);
  EXPECT_EQ(s.angle, 0);
  EXPECT_FALSE(s.globalSpace);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.matrix[i], identity[i]) << i;
  EXPECT_FALSE(s.destroyAtRoomEnd);
  ASSERT_NE(ElementOf(ps), nullptr);
  EXPECT_EQ(ElementOf(ps)->m_systemID, ps);
  CLayer* layer = LayerOf(ps);
  ASSERT_NE(layer, nullptr);
  EXPECT_TRUE(layer->m_dynamic);
  EXPECT_EQ(layer->m_depth, 0);
}

TEST_F(ParticleSystems, OnALayerItTakesTheLayersDepth) {
  CLayer* fx = Layer("Fx", 200);
  const int ps = ParticleSystem_Create(fx->m_id, false);
  ASSERT_GE(ps, 0);
  EXPECT_EQ(LayerOf(ps), fx);
  EXPECT_EQ(System(ps)->depth, 200);
  EXPECT_TRUE(System(ps)->destroyAtRoomEnd);
  // No layer has this id, so creation fails with -1 and takes no slot: the number of systems stays
  // at 1.
  EXPECT_EQ(ParticleSystem_Create(fx->m_id + 100, true), -1);
  EXPECT_EQ(ParticleSystem_Number(), 1);
}

TEST_F(ParticleSystems, DestroyedSlotsAreReusedAndHandlesCheckedAgainstTheTable) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ParticleSystem_Create(-1, true), i);
  const int elementOfOne = System(1)->elementId;
  ParticleSystem_Destroy(1);
  EXPECT_FALSE(ParticleSystem_Exists(1));
  EXPECT_EQ(CLayerManager::GetElementFromID(Room(), elementOfOne), nullptr);
  int highest = 0, slots = 0;
  // Destroying 1 of 0, 1 and 2 leaves a hole: two systems live, the highest handle is still 2 and
  // the table keeps three slots. The next system fills the hole, and the one after that extends
  // the table to 3.
  EXPECT_EQ(CountParticleSystems(highest, slots), 2);
  EXPECT_EQ(highest, 2);
  EXPECT_EQ(slots, 3);
  EXPECT_TRUE(ValidateHandle(REFTYPE_PARTICLE_SYSTEM_INSTANCE, 2));
  EXPECT_FALSE(ValidateHandle(REFTYPE_PARTICLE_SYSTEM_INSTANCE, 3));
  EXPECT_EQ(ParticleSystem_Create(-1, true), 1);
  EXPECT_EQ(ParticleSystem_Create(-1, true), 3);
}

TEST_F(ParticleSystems, ADepthChangeWaitsForTheStepAndIsListedOnce) {
  const int ps = ParticleSystem_Create(-1, true);
  const int element = System(ps)->elementId;
  ParticleSystem_Depth(ps, 100);
  // The same system asks twice before the step, yet has a single entry in the list. The later
  // value wins and its fraction is dropped, so the layer ends up at depth 100.
  ParticleSystem_Depth(ps, 100.7f);
  const int* pending = nullptr;
  ASSERT_EQ(ParticleSystem_PendingDepthChanges(&pending), 1);
  EXPECT_EQ(pending[0], ps);
  EXPECT_EQ(System(ps)->elementId, element);
  EXPECT_EQ(LayerOf(ps)->m_depth, 0);

  ParticleSystem_ProcessDepthChanges();
  EXPECT_EQ(ParticleSystem_PendingDepthChanges(nullptr), 0);
  // The move makes a new element, so an element id saved before this call no longer names the
  // system's element.
  EXPECT_NE(System(ps)->elementId, element);
  ASSERT_NE(LayerOf(ps), nullptr);
  EXPECT_EQ(LayerOf(ps)->m_depth, 100);
  EXPECT_EQ(ElementOf(ps)->m_systemID, ps);
  // The emptied dynamic layer of depth 0 went with the old element.
  EXPECT_EQ(CLayerManager::GetLayerWithDepth(Room(), 0, true), nullptr);
}

TEST_F(ParticleSystems, ADestroyedSystemLeavesTheDepthList) {
  const int ps = ParticleSystem_Create(-1, true);
  ParticleSystem_Depth(ps, 50);
  ParticleSystem_Destroy(ps);
  EXPECT_EQ(ParticleSystem_PendingDepthChanges(nullptr), 0);
  // The new system takes the freed slot and so has the same handle. Had the old entry stayed in
  // the list, this system would be moved to depth 50 by a request it did not make.
  EXPECT_EQ(ParticleSystem_Create(-1, true), ps);
  ParticleSystem_ProcessDepthChanges();
  EXPECT_EQ(LayerOf(ps)->m_depth, 0);
}

TEST_F(ParticleSystems, ClearWithReattachMovesOffALayerThatIsNotAtDepthZero) {
  CLayer* deep = Layer("Deep", 200);
  CLayer* flat = Layer("Flat", 0);
  const int onDeep = ParticleSystem_Create(deep->m_id, true);
  const int onFlat = ParticleSystem_Create(flat->m_id, true);
  const int flatElement = System(onFlat)->elementId;
  int emitter = ParticleSystem_Emitter_Create(onDeep);
  ParticleSystem_Position(onDeep, 5, 6);
  ParticleSystem_Emitter_Burst(onDeep, emitter, ParticleType_Create(), 3);
  ASSERT_EQ(ParticleSystem_Particles_Count(onDeep), 3);
  EXPECT_EQ(ParticleEmitters_Active(), 1);

  // Clearing puts the depth back to 0, which no longer fits the layer at 200. The system therefore
  // moves to a dynamic layer at depth 0 and leaves "Deep" empty.
  ParticleSystem_Clear(onDeep, true);
  EXPECT_EQ(System(onDeep)->emitterCount, 0);
  EXPECT_EQ(ParticleEmitters_Active(), 0);
  EXPECT_EQ(System(onDeep)->x, 0);
  EXPECT_EQ(System(onDeep)->depth, 0);
  ASSERT_NE(LayerOf(onDeep), nullptr);
  EXPECT_EQ(LayerOf(onDeep)->m_depth, 0);
  EXPECT_TRUE(LayerOf(onDeep)->m_dynamic);
  EXPECT_EQ(deep->m_elements.m_Count, 0);

  // This layer already has depth 0, so the system stays where it is and even keeps its element.
  ParticleSystem_Clear(onFlat, true);
  EXPECT_EQ(System(onFlat)->elementId, flatElement);
  EXPECT_EQ(LayerOf(onFlat), flat);
}

TEST_F(ParticleSystems, MovingToAMissingLayerKeepsAnElementAtTheSystemsDepth) {
  CLayer* fx = Layer("Fx", 300);
  const int ps = ParticleSystem_Create(-1, true);
  ParticleSystem_Layer(ps, fx->m_id);
  EXPECT_EQ(LayerOf(ps), fx);
  EXPECT_EQ(System(ps)->depth, 300);
  // No layer has this id. The system leaves "Fx" all the same, but keeps the depth of 300 it took
  // there and gets a dynamic layer at that depth.
  ParticleSystem_Layer(ps, 9999);
  ASSERT_NE(LayerOf(ps), nullptr);
  EXPECT_TRUE(LayerOf(ps)->m_dynamic);
  EXPECT_EQ(LayerOf(ps)->m_depth, 300);
  EXPECT_EQ(fx->m_elements.m_Count, 0);
}

TEST_F(ParticleSystems, PersistentSystemsFollowTheirLayerNameIntoTheNextRoom) {
  CLayer* fx = Layer("Fx", 200);
  // Three ways of crossing over: the next room has the layer's name in other letter case, it lacks
  // the name, or the system sat on a dynamic layer and has only a depth to go by.
  const int named = ParticleSystem_Create(fx->m_id, true);
  const int missing = ParticleSystem_Create(Layer("Sparks", 150)->m_id, true);
  const int dynamic = ParticleSystem_Create(-1, true);
  ParticleSystem_Depth(dynamic, 40);
  // The new depth takes effect here; without this call the system would still be on its dynamic
  // layer at depth 0 when the room changes.
  ParticleSystem_ProcessDepthChanges();
  int emitter = ParticleSystem_Emitter_Create(named);
  ParticleSystem_Emitter_Burst(named, emitter, PlainType(), 5);

  CRoom* next = NextRoom();
  CLayer* upper = CLayerManager::AddLayer(next, 10, "FX");
  ChangeRoom(next);

  EXPECT_EQ(LayerOf(named), upper);
  EXPECT_EQ(ElementOf(named)->m_systemID, named);
  EXPECT_EQ(ParticleSystem_Particles_Count(named), 5);
  CLayer* made = CLayerManager::GetLayerFromName(next, "Sparks");
  ASSERT_NE(made, nullptr);
  // A missing layer is made again in the next room with its old name and depth, as an ordinary
  // layer and not a dynamic one.
  EXPECT_EQ(LayerOf(missing), made);
  EXPECT_EQ(made->m_depth, 150);
  EXPECT_FALSE(made->m_dynamic);
  ASSERT_NE(LayerOf(dynamic), nullptr);
  EXPECT_TRUE(LayerOf(dynamic)->m_dynamic);
  EXPECT_EQ(LayerOf(dynamic)->m_depth, 40);
  // The old room keeps none of them.
  EXPECT_EQ(fx->m_elements.m_Count, 0);
  EXPECT_EQ(CLayerManager::GetLayerWithDepth(Room(), 40, true), nullptr);
}

TEST_F(ParticleSystems, OtherSystemsEndWithTheirRoom) {
  CLayer* fx = Layer("Fx", 200);
  // Both systems made with false end with the room, whether on a layer of the room or on a dynamic
  // one; the persistent third shows that the others were singled out.
  const int onRoomLayer = ParticleSystem_Create(fx->m_id, false);
  const int element = System(onRoomLayer)->elementId;
  const int onDynamicLayer = ParticleSystem_Create(-1, false);
  const int kept = ParticleSystem_Create(-1, true);
  ChangeRoom(NextRoom());

  EXPECT_FALSE(ParticleSystem_Exists(onRoomLayer));
  EXPECT_FALSE(ParticleSystem_Exists(onDynamicLayer));
  EXPECT_TRUE(ParticleSystem_Exists(kept));
  // The element of the room's design stays in its layer, with no system.
  auto* left = static_cast<CLayerParticleElement*>(CLayerManager::GetElementFromID(Room(), element));
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->m_systemID, -1);
  EXPECT_EQ(left->m_pLayer, fx);
  // The dynamic layer at depth 0 goes once no system's element is left on it, unlike "Fx", which
  // belongs to the room.
  EXPECT_EQ(CLayerManager::GetLayerWithDepth(Room(), 0, true), nullptr);
}

TEST_F(ParticleSystems, SettersIgnoreInvalidHandles) {
  const int ps = ParticleSystem_Create(-1, true);
  ParticleSystem_Destroy(ps);
  // Three kinds of bad handle: below the table, a slot whose system was destroyed, and past the
  // end.
  for (int handle : {-1, ps, 7}) {
    ParticleSystem_Position(handle, 1, 2);
    ParticleSystem_Depth(handle, 3);
    ParticleSystem_Layer(handle, 0);
    ParticleSystem_Clear(handle, true);
    ParticleSystem_Update(handle);
    EXPECT_EQ(ParticleSystem_GetLayer(handle), -1);
    EXPECT_EQ(ParticleSystem_Particles_Count(handle), 0);
  }
  // The calls to ParticleSystem_Depth above must not have listed a bad handle for the next step.
  EXPECT_EQ(ParticleSystem_PendingDepthChanges(nullptr), 0);
}

}  // namespace
