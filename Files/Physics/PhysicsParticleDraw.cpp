// Liquid particles drawn as stamps of one sprite frame, appended to the
// renderer's vertex batch in batches of whole quads.
#include <algorithm>
#include <cmath>

#include "Files/Code/ArgReaders.h"
#include "Files/Code/PaddedArguments.h"
#include "Files/Code/RefTypes.h"
#include "Files/Code/ScriptError.h"
#include "Files/Graphics/ColourArrays.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/TexturePageEntry.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/Physics/PhysicsBuiltins.h"
#include "Files/Physics/PhysicsChecks.h"
#include "Files/Physics/PhysicsWorld.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteTable.h"

namespace {

// Draws the particles as textured quads, two triangles each, straight into the renderer's vertex
// memory. MakeStamp turns a sprite frame into a texture, its coordinates and four corner offsets,
// which all particles of one call share. The two world methods then describe colours and positions
// as small functions, and Emit filters the particles, splits them into batches and calls those
// functions for every quad. The built-ins at the end find the current world and convert the
// script's arguments, including the angle from degrees to radians.
struct StampVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
// Three floats, one colour word and two floats make 12 + 4 + 8 = 24 bytes. The same size is passed
// to AllocVerts as the vertex stride, so a field added to the struct must stop the build here.
static_assert(sizeof(StampVertex) == 24, "the textured layout");

// The triangles 0, 1, 2 and 2, 3, 0 share the diagonal from corner 0 to corner 2. Every
// four-element array of positions, texture coordinates or colours has to keep this corner order.
constexpr int kCornerOrder[6] = {0, 1, 2, 2, 3, 0};  // top-left, top-right, bottom-right, bottom-left

// What every particle's quad shares.
struct Stamp {
  // Borrowed from the texture table's entry; nothing here frees it.
  Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float left = 0, top = 0, right = 0, bottom = 0;  // corner offsets from the particle
};

// The frame's stamp; false when nothing can be drawn.
bool MakeStamp(int spriteIndex, int subimage, float xScale, float yScale, Stamp* stamp) {
  if (!Sprite_Exists(spriteIndex)) return false;
  CSprite* sprite = Sprite_Data(spriteIndex);
  // A null sprite counts as 0 frames, so the next test returns before the pointer is used.
  const int frames = sprite != nullptr ? sprite->GetCount() : 0;
  if (frames <= 0 || sprite->i_pageEntries == nullptr) return false;
  // Wraps the subimage in both directions. With 4 frames, 9 becomes 1, and -1 keeps its sign under
  // % and is lifted to 3.
  int frame = subimage % frames;
  if (frame < 0) frame += frames;
  // The frame count and the number of page entries are read separately, so the wrapped index is
  // checked against the array it is used on.
  if (frame >= sprite->PageEntryCount()) return false;
  QJTPageEntry* entry = sprite->i_pageEntries[frame];
  if (entry == nullptr) return false;
  TextureTableEntry* page = GR_Texture_Get(entry->tp, false, false, false, true);
  if (page == nullptr || page->texture == nullptr) return false;
  // A zero crop is repaired in the entry, as the other drawing code does.
  if (entry->CropWidth == 0) entry->CropWidth = 1;
  if (entry->CropHeight == 0) entry->CropHeight = 1;
  stamp->texture = page->texture;
  // Scales the frame's rectangle on the page to texture coordinates: x 64 and w 32 on a page 256
  // wide give 0.25 and 0.375.
  stamp->u0 = float(entry->x) * page->inverseTextureWidth;
  stamp->v0 = float(entry->y) * page->inverseTextureHeight;
  stamp->u1 = float(entry->x + entry->w) * page->inverseTextureWidth;
  stamp->v1 = float(entry->y + entry->h) * page->inverseTextureHeight;
  // Offsets are measured from the sprite's origin, so scaling leaves the origin on the particle.
  // With XOffset 2, origin 16, crop width 20 and scale 2, left is -28 and right is 12. A negative
  // scale puts right before left, which mirrors the image.
  stamp->left = (float(entry->XOffset) - float(sprite->i_xorigin)) * xScale;
  stamp->top = (float(entry->YOffset) - float(sprite->i_yorigin)) * yScale;
  stamp->right = stamp->left + float(entry->CropWidth) * xScale;
  stamp->bottom = stamp->top + float(entry->CropHeight) * yScale;
  return true;
}

// A particle without flags passes whatever types are asked for; one with flags needs a bit in
// common, so flags 6 pass for type 2 but not for type 1. Asking for type 0 therefore leaves only
// the particles without flags. A wanted category of 0 accepts all categories, otherwise it must be
// equal.
bool Passes(uint32_t flags, int32_t category, uint32_t typeFlags, int32_t wanted) {
  return (flags == 0 || (flags & typeFlags) != 0) && (wanted == 0 || category == wanted);
}

// Appends one quad per passing particle; `corners` gives a particle's four
// corner colours and `place` its four corner positions.
template <typename Colours, typename Place>
void Emit(const LiquidParticles& particles, uint32_t typeFlags, int32_t category, const Stamp& stamp,
          Colours colours, Place place) {
  const int count = particles.Count();
  const uint32_t* flags = particles.Flags();
  const int32_t* categories = particles.Categories();
  int passing = 0;
  // This count sizes the batches and is also what ends the search for the next particle below, so
  // both places must use the same test on unchanged data.
  for (int i = 0; i < count; ++i) passing += Passes(flags[i], categories[i], typeFlags, category) ? 1 : 0;
  if (passing == 0) return;
  // Rounds down to whole quads, so that none is split between two batches: a limit of 10000 gives
  // 9996.
  const int most = Graphics::GetMaxDynamicVertexCount() / 6 * 6;
  // A limit under 6 rounds to 0, and a batch of 0 would never reduce the remaining count.
  if (most <= 0) return;
  const float u[4] = {stamp.u0, stamp.u1, stamp.u1, stamp.u0};
  const float v[4] = {stamp.v0, stamp.v0, stamp.v1, stamp.v1};
  // Runs on across the batches, so each one continues after the last particle drawn.
  int next = 0;
  for (int remaining = passing * 6; remaining > 0;) {
    const int batch = std::min(remaining, most);
    auto* out = static_cast<StampVertex*>(
        Graphics::AllocVerts(ePrimTriangleList, stamp.texture, int(sizeof(StampVertex)), batch));
    // Gives up on the remaining particles; batches already filled stay in the renderer.
    if (out == nullptr) return;
    // The search inside has no end check of its own. It stops because every 6 vertices still to be
    // written stand for one passing particle not yet reached.
    for (int written = 0; written < batch; written += 6) {
      while (!Passes(flags[next], categories[next], typeFlags, category)) ++next;
      uint32_t c[4];
      float x[4], y[4];
      colours(next, c);
      place(next, x, y);
      for (int k = 0; k < 6; ++k) {
        const int corner = kCornerOrder[k];
        out[written + k] = StampVertex{x[corner], y[corner], GR_Depth, c[corner], u[corner], v[corner]};
      }
      ++next;
    }
    remaining -= batch;
  }
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeFlags, int32_t category, int sprite, int subimage) {
  Stamp stamp;
  if (!MakeStamp(sprite, subimage, 1.0f, 1.0f, &stamp)) return;
  // Positions are held in scaled units, and the stamp's offsets are in pixels. At a scale of 0.1 a
  // position of 3 lands on pixel 30.
  const float toPixels = 1.0f / m_scale;
  const b2Vec2* positions = m_particles.Positions();
  const uint32_t* own = m_particles.Colours();
  Emit(
      m_particles, typeFlags, category, stamp,
      [own](int i, uint32_t out[4]) {
        // Held as red lowest, alpha highest: the vertex word's own order.
        const uint32_t words[4] = {own[i], own[i], own[i], own[i]};
        MarkCorners(words, out);
      },
      [&](int i, float x[4], float y[4]) {
        const float px = positions[i].x * toPixels, py = positions[i].y * toPixels;
        x[0] = x[3] = px + stamp.left;
        x[1] = x[2] = px + stamp.right;
        y[0] = y[1] = py + stamp.top;
        y[2] = y[3] = py + stamp.bottom;
      });
}

// Like DrawParticles, but with a scale, an angle in radians, and one colour and alpha that replace
// the particles' own colours.
void CPhysicsWorld::DrawParticlesExt(uint32_t typeFlags, int32_t category, int sprite, int subimage,
                                     float xScale, float yScale, float angle, uint32_t colour, float alpha) {
  Stamp stamp;
  if (!MakeStamp(sprite, subimage, xScale, yScale, &stamp)) return;
  uint32_t shared[4];
  const uint32_t* words = Graphics::GetColourArray(colour, alpha);
  // Copied at once, so the quads don't depend on what the returned array holds later.
  std::copy(words, words + 4, shared);
  const float toPixels = 1.0f / m_scale;
  const b2Vec2* positions = m_particles.Positions();
  const float ox[4] = {stamp.left, stamp.right, stamp.right, stamp.left};
  const float oy[4] = {stamp.top, stamp.top, stamp.bottom, stamp.bottom};
  float tx[4], ty[4];
  // Angles under 0.001 radians count as none, and the corners are then used without rounding from
  // the rotation.
  const bool turned = !(std::fabs(angle) < 0.001f);
  const float c = turned ? std::cos(angle) : 1.0f, s = turned ? std::sin(angle) : 0.0f;
  // The corners are turned once, about the origin, and then only moved for each particle. At a
  // quarter turn the corner (10, 0) goes to (0, -10), which is counter-clockwise where y grows
  // downwards.
  for (int k = 0; k < 4; ++k) {
    tx[k] = turned ? ox[k] * c + oy[k] * s : ox[k];
    ty[k] = turned ? -ox[k] * s + oy[k] * c : oy[k];
  }
  Emit(
      m_particles, typeFlags, category, stamp,
      [&shared](int, uint32_t out[4]) { std::copy(shared, shared + 4, out); },
      [&](int i, float x[4], float y[4]) {
        const float px = positions[i].x * toPixels, py = positions[i].y * toPixels;
        for (int k = 0; k < 4; ++k) {
          x[k] = px + tx[k];
          y[k] = py + ty[k];
        }
      });
}

void F_PhysicsParticleDraw(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<4> args(count, given);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("physics_particles_draw() The current room does not have a physics world representation");
    return;
  }
  // An invalid sprite or frame is caught again in MakeStamp, where it simply draws nothing.
  world->DrawParticles(QJGetUint32(args, 0), QJGetInt32(args, 1),
                       QJGetRef(args, 2, REFTYPE_SPRITE, Sprite_Exists, true), QJGetInt32(args, 3));
}

void F_PhysicsParticleDrawExt(RValue&, CInstance*, CInstance*, int count, RValue* given) {
  PaddedArguments<9> args(count, given);
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (world == nullptr) {
    QJError("physics_particles_draw() The current room does not have a physics world representation");
    return;
  }
  world->DrawParticlesExt(
      QJGetUint32(args, 0), QJGetInt32(args, 1), QJGetRef(args, 2, REFTYPE_SPRITE, Sprite_Exists, true),
      QJGetInt32(args, 3), QJGetFloat(args, 4), QJGetFloat(args, 5),
      QJGetFloat(args, 6) * (kPhysicsPi / 180.0f), QJGetUint32(args, 7), QJGetFloat(args, 8));
}
