// One sub-step of 10 000 liquid particles against what a script would use
// instead: 10 000 dynamic circle bodies of the same radius stepped by the
// library. Both start on the same 100 × 100 grid (2.5 radii apart) above a
// static ground and are warmed up before timing: they fall and begin to
// pile.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

#include "Files/Physics/LiquidParticles.h"

namespace {

constexpr int kSide = 100;
constexpr float kRadius = 0.1f;
constexpr float kDt = 1.0f / 60.0f;
constexpr int kIterations = 10;
constexpr int kWarmUp = 30;

b2Vec2 GridPosition(int i) {
  return b2Vec2(float(i % kSide) * 2.5f * kRadius, -float(i / kSide) * 2.5f * kRadius);
}

std::unique_ptr<b2World> WorldWithGround() {
  auto world = std::make_unique<b2World>(b2Vec2(0, 10));
  b2BodyDef def;
  def.position.Set(12.5f, 1.0f);
  b2PolygonShape ground;
  ground.SetAsBox(20.0f, 0.5f);
  world->CreateBody(&def)->CreateFixture(&ground, 0.0f);
  return world;
}

void BodiesBaseline(benchmark::State& state) {
  auto world = WorldWithGround();
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2CircleShape circle;
  circle.m_radius = kRadius;
  for (int i = 0; i < kSide * kSide; ++i) {
    def.position = GridPosition(i);
    world->CreateBody(&def)->CreateFixture(&circle, 1.0f);
  }
  for (int i = 0; i < kWarmUp; ++i) world->Step(kDt, kIterations, kIterations);
  for (auto _ : state) world->Step(kDt, kIterations, kIterations);
  benchmark::DoNotOptimize(world->GetBodyList()->GetPosition());
}
BENCHMARK(BodiesBaseline)->Name("liquid_step/baseline")->Unit(benchmark::kMillisecond);

void ParticleStep(benchmark::State& state) {
  auto world = WorldWithGround();
  LiquidParticles particles;
  particles.m_radius = kRadius;
  for (int i = 0; i < kSide * kSide; ++i) particles.Create(0, GridPosition(i), b2Vec2(0, 0), 0xFFFFFFFFu, 0);
  auto step = [&] {
    world->Step(kDt, kIterations, kIterations);
    particles.Step(world.get(), kDt);
  };
  for (int i = 0; i < kWarmUp; ++i) step();
  for (auto _ : state) step();
  benchmark::DoNotOptimize(particles.Positions()[0]);
}
BENCHMARK(ParticleStep)->Name("liquid_step/particles")->Unit(benchmark::kMillisecond);

}  // namespace
