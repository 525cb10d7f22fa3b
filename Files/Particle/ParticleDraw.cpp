/*
 * Draws particle systems: each live particle becomes a sprite, an embedded image or a textured
 * quad, with tint, wiggle and blend mode applied. The set-up functions fill the shape textures and
 * images that drawing reads, so they have to run first. ParticleSystem_Draw goes through a
 * system's enabled emitters in turn; the other drawing functions choose the systems, or set the
 * world matrix around that call and put it back. The depth functions let a caller start at the
 * largest depth, draw it and step down to the next lower one.
 */
#include "Files/Particle/ParticleDraw.h"

#include <cmath>
#include <cstring>

#include "Files/Base/MemoryManager.h"
#include "Files/Base/qjMatrix.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/EmbeddedImages.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/RenderStateSetters.h"
#include "Files/Graphics/RomDisk.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureDraw.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Particle/ParticleRecords.h"
#include "Files/Particle/ParticleSystem.h"
#include "Files/Particle/ParticleTypes.h"
#include "Files/Room/LayerRecords.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"
#include "Files/Support/Colour.h"

Texture* g_ParticleTextures[kParticleTextureSlots] = {};
Texture* g_pFlatTexture = nullptr;
Texture* g_MouseCursor = nullptr;
const QJTPageEntry* g_ParticleImages[kParticleShapeCount] = {};

namespace {

constexpr int kFlatSize = 64;
constexpr size_t kRawHeaderBytes = 16;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kHalfQuad = 32.0f;
constexpr eRenderState kBlendStates[4] = {eRenderState_SrcBlend, eRenderState_DestBlend,
                                          eRenderState_SrcBlendAlpha, eRenderState_DestBlendAlpha};

// The position in this list is the shape number, so the order must match type->shape and the
// RomDisk entries, which are loaded from number 1 on.
const char* const kShapeImageNames[kParticleShapeCount] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};

// The triangle wave of the wiggles: phase 0..15 of the particle's age and
// seed gives -1 .. 1.
float Wave(int32_t age, int32_t seed) {
  // The second modulo brings negative sums into 0..15, and the 64-bit sum cannot overflow. Age 3
  // with seed 5 gives phase 8, a = 2 and the peak 1; phase 12 gives a = 3, folded back to 1, and
  // the result 0.
  const int64_t phase = ((int64_t(age) + seed) % 16 + 16) % 16;
  const float a = float(phase) * 0.25f;
  return (a > 2 ? 4 - a : a) - 1;
}

Texture* FlatTexture() {
  const size_t bytes = kRawHeaderBytes + size_t(kFlatSize) * kFlatSize * 4;
  auto* data = static_cast<unsigned char*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
  if (data == nullptr) return nullptr;
  std::memcpy(data, "RAW ", 4);
  const uint32_t header[3] = {kFlatSize, kFlatSize, 0};
  for (int i = 0; i < 3; ++i) {
    const uint32_t v = header[i];
    for (int b = 0; b < 4; ++b) data[4 + 4 * i + b] = uint8_t(v >> (8 * b));
  }
  std::memset(data + kRawHeaderBytes, 0xFF, bytes - kRawHeaderBytes);
  return Graphics::CreateTextureFromFile(data, unsigned(bytes), nullptr, eTextureFormat_None, true);
}

struct QuadCorner {
  float dx, dy, u, v;
  int colour;
};

// One built-in shape as six vertices around the truncated position.
void DrawShapeQuad(Texture* texture, float x, float y, float xs, float ys, float angle, uint32_t colour,
                   float alpha) {
  auto* v = static_cast<PrimVertex24*>(
      Graphics::AllocVerts(ePrimTriangleList, texture, int(sizeof(PrimVertex24)), 6));
  if (v == nullptr) return;
  const uint32_t* colours = Graphics::GetColourArray(colour, alpha);
  // The centre is cut to whole pixels while the size keeps its fraction. A scale of 0.5 gives half
  // sides of 16, so a quad 32 wide.
  const float px = std::trunc(x), py = std::trunc(y);
  const float w = kHalfQuad * xs, h = kHalfQuad * ys;
  const QuadCorner corners[6] = {{-w, -h, 0, 0, 0}, {w, -h, 1, 0, 1}, {w, h, 1, 1, 2},
                                 {w, h, 1, 1, 2},   {-w, h, 0, 1, 3}, {-w, -h, 0, 0, 0}};
  // Tiny angles skip the trigonometry. With y pointing down, positive angles turn anticlockwise:
  // at 90 degrees the offset (32, 0) becomes (0, -32).
  const bool rotated = std::fabs(angle) >= 0.0001f;
  const float radians = angle * kDegreesToRadians;
  const float c = rotated ? std::cos(radians) : 1, s = rotated ? std::sin(radians) : 0;
  for (int i = 0; i < 6; ++i) {
    const QuadCorner& k = corners[i];
    v[i].x = rotated ? px + c * k.dx + s * k.dy : px + k.dx;
    v[i].y = rotated ? py - s * k.dx + c * k.dy : py + k.dy;
    v[i].z = GR_Depth;
    v[i].colour = colours[k.colour];
    v[i].u = k.u;
    v[i].v = k.v;
  }
}

// Saves the four blend states when built and touches them when a particle's mode differs from the
// one before, so runs of alike particles cost no state changes. Finish must be called after the
// last particle, or additive blending could stay on for whatever is drawn next.
class BlendSwitch {
 public:
  BlendSwitch() {
    for (int i = 0; i < 4; ++i) m_saved[i] = g_States.GetRenderState(kBlendStates[i]);
  }
  void Set(bool additive) {
    if (additive == m_additive) return;
    if (additive)
      GR_D3D_Set_Blend(1);
    else
      Restore();
    m_additive = additive;
  }
  void Finish() {
    if (m_additive) Restore();
    m_additive = false;
  }

 private:
  void Restore() {
    for (int i = 0; i < 4; ++i) g_States.SetRenderState(kBlendStates[i], m_saved[i]);
  }
  uint32_t m_saved[4];
  bool m_additive = false;
};

void DrawParticle(const RParticleSystem* system, const RParticle& p, float ox, float oy, uint32_t colourArg,
                  float alphaArg, BlendSwitch& blend) {
  if (p.lifetime <= 0) return;
  const RParticleType* type = ParticleType_Get(p.type);
  if (type == nullptr) return;
  // An existing sprite wins over the shape. A missing sprite falls back to the shape, but a sprite
  // without frames draws nothing.
  CSprite* sprite = Sprite_Exists(type->sprite) ? Sprite_Data(type->sprite) : nullptr;
  const QJTPageEntry* image = nullptr;
  Texture* texture = nullptr;
  if (sprite != nullptr) {
    if (sprite->GetCount() <= 0) return;
  } else {
    if (type->shape < 0 || type->shape >= kParticleShapeCount) return;
    image = g_ParticleImages[type->shape];
    texture = g_ParticleTextures[type->shape];
    if (image == nullptr && texture == nullptr) return;
  }
  // The doubled seed puts the angle out of step with the size: at age 0 and seed 4 the angle wave
  // is at 1 while the size wave is at 0. The particle's stored values are not changed.
  const float wa = Wave(p.age, p.seed * 2), wb = Wave(p.age, p.seed);
  float angle = p.angle + wa * type->ang_wiggle;
  if (type->ang_relative) angle = p.angle + p.direction + wa * type->ang_wiggle;
  // Wiggle is added before the type's scale: size 1, wiggle 0.2 and scale 2 swing between 1.6 and
  // 2.4.
  const float xs = (p.xsize + wb * type->size_xwiggle) * type->xscale;
  const float ys = (p.ysize + wb * type->size_ywiggle) * type->yscale;
  blend.Set(type->additive);
  const uint32_t colour = Color_Multiply(system->colour, Color_Multiply(p.colour, colourArg));
  const float alpha = p.alpha * system->alpha * alphaArg;
  const float x = p.x + ox, y = p.y + oy;
  // Sprites and quads are given the angle in degrees, GR_Texture_Draw in radians.
  if (sprite != nullptr)
    sprite->Draw(p.frame, x, y, xs, ys, angle, colour, alpha);
  else if (image != nullptr)
    GR_Texture_Draw(const_cast<QJTPageEntry*>(image), 32, 32, x, y, xs, ys, angle * kDegreesToRadians, colour,
                    alpha);
  else
    DrawShapeQuad(texture, x, y, xs, ys, angle, colour, alpha);
}

void DrawParticles(const RParticleSystem* system, const SEmitter* emitter, uint32_t colour, float alpha) {
  // Particles of a global-space system already carry world positions, so the system's own position
  // is not added.
  const float ox = system->globalSpace ? 0 : system->x;
  const float oy = system->globalSpace ? 0 : system->y;
  BlendSwitch blend;
  const RParticle* particles = emitter->array.particles;
  const int live = emitter->array.live;
  // Live particles fill the front of the array, oldest first. Later draws cover earlier ones, so
  // the direction decides whether new or old particles end up on top.
  if (system->oldtonew)
    for (int i = 0; i < live; ++i) DrawParticle(system, particles[i], ox, oy, colour, alpha, blend);
  else
    for (int i = live - 1; i >= 0; --i) DrawParticle(system, particles[i], ox, oy, colour, alpha, blend);
  blend.Finish();
}

void Translation(qjMatrix* out, float x, float y) {
  qjMatrix::SetIdentity(out);
  out->m[12] = x;
  out->m[13] = y;
}

}  // namespace

void Part_CreateTextures() {
  for (Texture*& slot : g_ParticleTextures) slot = nullptr;
  for (int i = 0; i < kParticleShapeCount; ++i) g_ParticleTextures[i] = RomDisk::LoadTexture(i + 1);
  g_MouseCursor = RomDisk::LoadTexture(RomDisk::kPNGShapeEntry);
  g_pFlatTexture = FlatTexture();
  // Part_FreeTextures frees the flat texture through this slot, which is why it just clears
  // g_pFlatTexture and does not free it again.
  g_ParticleTextures[kParticleShapeCount] = g_pFlatTexture;
}

void Part_FreeTextures() {
  for (int i = 0; i <= kParticleShapeCount; ++i) {
    if (g_ParticleTextures[i] != nullptr) Graphics::FreeTexture(g_ParticleTextures[i]);
    g_ParticleTextures[i] = nullptr;
  }
  if (g_MouseCursor != nullptr) Graphics::FreeTexture(g_MouseCursor);
  g_MouseCursor = nullptr;
  g_pFlatTexture = nullptr;
}

void Part_SetupEmbeddedImages() {
  for (int i = 0; i < kParticleShapeCount; ++i) {
    const EmbeddedImage* image = EmbeddedImage_Find(kShapeImageNames[i], true);
    // A null image is allowed; DrawParticle then uses the texture of the same shape.
    g_ParticleImages[i] = image != nullptr ? image->entry : nullptr;
  }
}

void ParticleSystem_Draw(int handle, uint32_t colour, float alpha) {
  const RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  float saved[16];
  // The identity matrix takes the place of a transform set by the caller, so the rotation from
  // ParticleSystem_DrawIt has no effect on a global-space system.
  if (system->globalSpace) {
    Graphics::GetMatrix(eMatrix_World, saved);
    qjMatrix identity;
    qjMatrix::SetIdentity(&identity);
    Graphics::SetMatrix(eMatrix_World, identity.m);
  }
  for (int i = 0; i < system->emitterCount; ++i) {
    const SEmitter* emitter = system->emitters[i];
    if (emitter->enabled) DrawParticles(system, emitter, colour, alpha);
  }
  if (system->globalSpace) Graphics::SetMatrix(eMatrix_World, saved);
}

void ParticleSystem_DrawIt(int handle) {
  const RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr) return;
  qjMatrix world, to, rotation, back, m;
  Graphics::GetMatrix(eMatrix_World, world.m);
  // Turns the system about its own position: shift that position to the origin, rotate, shift
  // back, then apply the world matrix set before. Changing the order of the products would turn it
  // about another point.
  Translation(&to, -system->x, -system->y);
  qjMatrix::SetZRotation(&rotation, system->angle);
  Translation(&back, system->x, system->y);
  qjMatrix::Multiply(&m, &to, &rotation);
  m.Multiply(&m, &back);
  m.Multiply(&m, &world);
  Graphics::SetMatrix(eMatrix_World, m.m);
  ParticleSystem_SetMatrix(handle, m.m);
  ParticleSystem_Draw(handle, 0xFFFFFF, 1);
  Graphics::SetMatrix(eMatrix_World, world.m);
}

float ParticleSystem_LargestDepth() {
  // This start value is also the result when no system draws automatically, so a caller stepping
  // down through the depths can stop on it.
  float largest = -1000000000.0f;
  for (int i = 0; i < g_particleSystems.count; ++i) {
    const RParticleSystem* system = g_particleSystems.items[i];
    if (system != nullptr && system->automaticDraw && system->depth > largest) largest = system->depth;
  }
  return largest;
}

float ParticleSystem_NextDepth(float depth) {
  float next = -1000000000.0f;
  for (int i = 0; i < g_particleSystems.count; ++i) {
    const RParticleSystem* system = g_particleSystems.items[i];
    // Strictly below depth, so systems at 100, 0 and 0 give 0 after 100, and then -1000000000.
    if (system != nullptr && system->automaticDraw && system->depth < depth && system->depth > next)
      next = system->depth;
  }
  return next;
}

void ParticleSystem_DrawDepth(float depth) {
  for (int i = 0; i < g_particleSystems.count; ++i) {
    const RParticleSystem* system = g_particleSystems.items[i];
    if (system != nullptr && system->automaticDraw && std::fabs(system->depth - depth) < 0.01f)
      ParticleSystem_Draw(i, 0xFFFFFF, 1);
  }
}

void ParticleSystem_AutoDraw(int handle) {
  const RParticleSystem* system = ParticleSystem_Get(handle);
  if (system != nullptr && system->automaticDraw) ParticleSystem_Draw(handle, 0xFFFFFF, 1);
}

void DrawLayerParticleElement(const float*, CLayer*, CLayerElementBase* base) {
  auto* element = static_cast<CLayerParticleElement*>(base);
  const int handle = element->m_systemID;
  const RParticleSystem* system = ParticleSystem_Get(handle);
  if (system == nullptr || !system->automaticDraw) return;
  qjMatrix saved, to, scale, rotation, m;
  Graphics::GetMatrix(eMatrix_World, saved.m);
  Translation(&to, -system->x, -system->y);
  qjMatrix::SetIdentity(&scale);
  scale.m[0] = element->m_xscale;
  scale.m[5] = element->m_yscale;
  qjMatrix::SetZRotation(&rotation, element->m_angle + system->angle);
  qjMatrix::Multiply(&m, &to, &scale);
  m.Multiply(&m, &rotation);
  // Adding to the translation cells equals one more shift after the rotation. With no rotation,
  // scale 2, the system at (100, 50) and the element at (10, 0), a point at (110, 50) goes to (10,
  // 0), then (20, 0), then (130, 50).
  m.m[12] += system->x + element->m_x;
  m.m[13] += system->y + element->m_y;
  // The earlier world matrix is replaced here, not multiplied in as in ParticleSystem_DrawIt, and
  // is put back after drawing.
  Graphics::SetMatrix(eMatrix_World, m.m);
  ParticleSystem_SetMatrix(handle, m.m);
  ParticleSystem_Draw(handle, uint32_t(element->m_imageBlend), element->m_imageAlpha);
  Graphics::SetMatrix(eMatrix_World, saved.m);
}
