// A current room with the layer manager, the particle module installed, a
// seeded generator and the debug console recorded.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Files/Base/Console.h"
#include "Files/Base/QJRandom.h"
#include "Files/Instance/Room.h"
#include "Files/Particle/ParticleEmitter.h"
#include "Files/Particle/ParticleModule.h"
#include "Files/Particle/ParticleSimulation.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerManager.h"
#include "tests/common/RecordingConsole.h"

namespace particle_test {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Particle_Reset();
    Particle_Init();
    InitRandom(20261217);
    CLayerManager::m_CurrentLayerID = 0;
    CLayerManager::m_LayerIDWatermark = 0;
    CLayerManager::m_CurrentElementID = 0;
    CLayerManager::Init();
    m_room = std::make_unique<CRoom>();
    Run_Room = m_room.get();
    m_savedConsole = dbg_csol;
    dbg_csol = &m_console;
  }
  void TearDown() override {
    Particle_Reset();
    CLayerManager::CleanRoomLayers(m_room.get());
    Run_Room = nullptr;
    m_room.reset();
    CLayerManager::Close();
    dbg_csol = m_savedConsole;
  }

  CRoom* Room() { return m_room.get(); }
  // A room layer of the current room.
  CLayer* Layer(const char* name, int depth) { return CLayerManager::AddLayer(Room(), depth, name); }
  // The layer holding the system's element in the current room, or null.
  CLayer* LayerOf(int system) {
    return CLayerManager::GetLayerFromID(Run_Room, ParticleSystem_GetLayer(system));
  }
  RParticleSystem* System(int handle) { return ParticleSystem_Get(handle); }
  SEmitter* Emitter(int system, int emitter) { return ParticleSystem_Get(system)->emitters[emitter]; }
  RParticle& Particle(int system, int emitter, int i) { return Emitter(system, emitter)->array.particles[i]; }
  int Live(int system, int emitter) { return Emitter(system, emitter)->array.live; }
  // A type that lives `life` steps and does nothing else.
  static int PlainType(int life = 100) {
    const int type = ParticleType_Create();
    ParticleType_Life(type, life, life);
    return type;
  }
  // A system and one emitter whose region is the point (0, 0).
  int SystemWithEmitter(int* emitter) {
    const int system = ParticleSystem_Create(-1, true);
    *emitter = ParticleSystem_Emitter_Create(system);
    return system;
  }
  std::string Console() const { return m_console.text; }

  std::unique_ptr<CRoom> m_room;
  RecordingConsole m_console;
  tagIConsole* m_savedConsole = nullptr;
};

}  // namespace particle_test
