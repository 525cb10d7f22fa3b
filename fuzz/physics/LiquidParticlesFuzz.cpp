// Drives a world's liquid particles with arbitrary numbers: particles and
// group definitions with random shapes, points (NaN, huge, collinear,
// repeated) and flags; joins and deletions of groups; region deletions;
// particle, single-particle and group data into fixed, growing and wrapping
// buffers of random sizes with random fields and ranges; and sub-steps over
// static and dynamic fixtures in between. Anything the sanitizers see, a
// group range outside the store or a write past a buffer is a fault.
//
// Input: a stream of operations, each a byte choosing it, then its numbers
// (a byte choosing a special value, or four bytes of a float).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "Files/Buffer/BufferTable.h"
#include "Files/Buffer/IBuffer.h"
#include "Files/Physics/PhysicsWorld.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool More() const { return m_at < m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  float Number() {
    static const float kSpecial[] = {0,    -0.0f, 1,     -1,     0.5f,  10,   -10, 100, 1e-3f, 1e-7f,
                                     1e9f, -1e9f, 1e20f, -1e38f, 3e38f, 2.5f, 30,  320, 200};
    const uint8_t choice = Byte();
    if (choice < std::size(kSpecial)) return kSpecial[choice];
    if (choice == 250) return std::numeric_limits<float>::quiet_NaN();
    if (choice == 251) return std::numeric_limits<float>::infinity();
    if (choice == 252) return -std::numeric_limits<float>::infinity();
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | Byte();
    return w;
  }
  int Small(int range) { return int(Byte()) % range - 2; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

void CheckGroups(const CPhysicsWorld& world) {
  const LiquidParticles& particles = world.Particles();
  for (int slot = 0; slot < world.ParticleGroupTableSize(); ++slot) {
    const LiquidGroup* group = world.GetParticleGroup(slot);
    if (group == nullptr || group->count == 0) continue;
    if (group->first < 0 || group->count < 0 || group->first + group->count > particles.Count()) std::abort();
    for (int i = group->first; i < group->first + group->count; ++i)
      if (particles.GroupOf()[i] != group) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  auto world = std::make_unique<CPhysicsWorld>(0.1f, 60);
  // A static floor and a falling box for the particles to meet.
  b2BodyDef def;
  def.position.Set(32.0f, 40.0f);
  b2PolygonShape box;
  box.SetAsBox(30.0f, 1.0f);
  world->World()->CreateBody(&def)->CreateFixture(&box, 0.0f);
  def.type = b2_dynamicBody;
  def.position.Set(30.0f, 10.0f);
  b2CircleShape circle;
  circle.m_radius = 2.0f;
  world->World()->CreateBody(&def)->CreateFixture(&circle, 1.0f);
  world->Particles().m_maxCount = 4096;
  std::vector<int> buffers;
  for (int operations = 0; input.More() && operations < 96; ++operations) {
    switch (input.Byte() % 20) {
      case 0:
        world->CreateParticle(input.Word(), input.Number(), input.Number(), input.Number(), input.Number(),
                              input.Word(), input.Number(), int32_t(input.Word()));
        break;
      case 1:
        world->DeleteParticle(input.Small(world->Particles().Count() + 4));
        break;
      case 2:
        world->DeleteParticleCircleRegion(input.Number(), input.Number(), input.Number());
        break;
      case 3:
        world->DeleteParticleBoxRegion(input.Number(), input.Number(), input.Number(), input.Number());
        break;
      case 4: {
        std::vector<float> points(size_t(input.Byte() % 48) * 2);
        for (float& p : points) p = input.Number();
        world->DeleteParticlePolyRegion(points.data(), int(points.size() / 2));
        break;
      }
      case 5:
        world->SetParticleFlags(input.Small(world->Particles().Count() + 4), input.Word());
        break;
      case 6:
        world->SetParticleCategoryFlags(int32_t(input.Byte() % 4), input.Word());
        break;
      case 7:
        world->BeginParticleGroup(input.Word(), input.Byte() % 4, input.Number(), input.Number(),
                                  input.Number(), input.Number(), input.Number(), input.Number(),
                                  input.Word(), input.Number(), input.Number(), int32_t(input.Byte() % 4));
        break;
      case 8:
        world->ParticleGroupCircle(input.Number());
        break;
      case 9:
        world->ParticleGroupBox(input.Number(), input.Number());
        break;
      case 10: {
        world->ParticleGroupPoly();
        const int n = input.Byte() % 40;
        // Collinear and repeated points as well as random ones.
        for (int i = 0; i < n; ++i) {
          const uint8_t kind = input.Byte() % 3;
          if (kind == 0)
            world->ParticleGroupAddPoint(float(i), float(i) * 2);
          else if (kind == 1)
            world->ParticleGroupAddPoint(5, 5);
          else
            world->ParticleGroupAddPoint(input.Number(), input.Number());
        }
        break;
      }
      case 11:
        world->EndParticleGroup();
        break;
      case 12:
        world->JoinParticleGroups(input.Small(20), input.Small(20));
        break;
      case 13:
        world->DeleteParticleGroup(input.Small(20));
        break;
      case 14: {
        static const eBuffer_Format kFormats[] = {eBuffer_Format_Fixed, eBuffer_Format_Grow,
                                                  eBuffer_Format_Wrap, eBuffer_Format_Fast};
        const int handle =
            CreateBuffer(1 + input.Byte() % 200, kFormats[input.Byte() % 4], 1 << (input.Byte() % 4));
        if (handle >= 0) buffers.push_back(handle);
        if (IBuffer* b = GetIBuffer(handle)) b->Seek(eBuffer_Start, input.Byte() % 64);
        break;
      }
      case 15:
      case 16:
      case 17: {
        if (buffers.empty()) break;
        IBuffer* buffer = GetIBuffer(buffers[input.Byte() % buffers.size()]);
        const uint32_t fields = input.Byte();
        const int kind = input.Byte() % 3;
        if (kind == 0)
          world->GetParticleData(buffer, fields);
        else if (kind == 1)
          world->GetParticleDataParticle(input.Small(world->Particles().Count() + 4), buffer, fields);
        else
          world->GetParticleDataGroup(input.Small(20), buffer, fields);
        break;
      }
      case 18:
        world->Particles().m_radius = (input.Byte() % 8) * 0.05f;
        world->Particles().m_damping = input.Number();
        world->Particles().m_gravityScale = input.Number();
        // Always some maximum: a group may otherwise fill a million grid
        // points, which only makes the runs slow.
        world->Particles().m_maxCount = 1 + input.Byte() * 16;
        break;
      default:
        world->Update(60, false);
        break;
    }
    CheckGroups(*world);
    for (int slot = 0; slot < world->ParticleGroupTableSize(); ++slot) {
      world->QueryParticleGroup(slot, CPhysicsWorld::GroupQuery::Inertia);
      world->QueryParticleGroup(slot, CPhysicsWorld::GroupQuery::AngularVelocity);
    }
  }
  for (int handle : buffers) FreeIBuffer(handle);
  return 0;
}
