/*
 * Poses skeletons and turns the attachments in their draw order into textured triangles for the
 * graphics batch. The entry points choose whose pose to use, the drawing instance's own, one
 * handed in, a copy or a temporary, then select animation and skin where asked, apply the
 * transform and pass the posed skeleton to one slot loop. That loop puts world vertices into a
 * shared scratch buffer, clips them while a clip is active, and emits them turned about the
 * skeleton's screen origin. The last tint value sent is remembered between draws until
 * SkeletonDraw_Reset forgets it. Collision bounds take a separate path and are drawn as lines.
 */
#include "Files/Sprite/SkeletonDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Animation/SkelBounds.h"
#include "Files/Animation/SkelClipping.h"
#include "Files/Graphics/DrawColour.h"
#include "Files/Graphics/DrawShapes.h"
#include "Files/Graphics/GraphicsBackEnd.h"
#include "Files/Graphics/GraphicsFrame.h"
#include "Files/Graphics/RenderStateManager.h"
#include "Files/Graphics/TextureTable.h"
#include "Files/Graphics/Transforms3D.h"
#include "Files/OpenGL/ShaderManager.h"
#include "Files/OpenGL/ShaderRecord.h"
#include "Files/Shader/ShaderSelection.h"
#include "Files/Sprite/SkeletonHooks.h"
#include "Files/Sprite/SkeletonInstance.h"
#include "Files/Sprite/SkeletonSprite.h"
#include "Files/Sprite/Sprite.h"

// When set, the slot loop picks blend states for each slot and restores the previous ones at the
// end; otherwise the states in force apply to the whole skeleton.
bool g_SkeletonPerSlotBlendModes = false;

namespace {

constexpr int kTriangleList = 4;
constexpr int kLineList = 2;
constexpr int kTexturedLayout = 24;
constexpr float kPi = 3.1415927f;

// Written straight into batch memory, so the order and size of the fields are the vertex layout
// itself.
struct SkeletonVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};
static_assert(sizeof(SkeletonVertex) == 24, "the textured layout");

// The tint-black cache: the shader last seen, its uniform and the value last
// sent, so the uniform (and the batch flush it needs) goes out only on change.
Shader* g_tintShader = nullptr;
// -1 means there is no tint uniform to send to.
int g_tintUniform = -1;
float g_tintSent[4] = {0, 0, 0, 0};

// World vertices of the slot being drawn; grows by powers of two.
std::vector<float> g_worldVertices;

// A request for 100 floats gives room for 128. Growing discards the contents and moves the buffer,
// and every slot writes from its start, so a slot's vertices must be clipped or emitted before the
// next request.
float* WorldVertices(size_t floats) {
  if (g_worldVertices.size() < floats) {
    size_t capacity = 1;
    while (capacity < floats) capacity *= 2;
    g_worldVertices.assign(capacity, 0.0f);
  }
  return g_worldVertices.data();
}

// The comparison is negated so that NaN, like zero and negative values, gives 0. Fractions are cut
// off: 0.5 becomes 127.
uint32_t ChannelByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : uint32_t(scaled);
}

// Corners 0-1-2 and 2-3-0: two triangles sharing the diagonal from 0 to 2.
const uint16_t kQuadTriangles[6] = {0, 1, 2, 2, 3, 0};

// The page's texture-table entry, or null when the page has none.
TextureTableEntry* PageTexture(const skel::AtlasRegion* region) {
  if (region == nullptr || region->page == nullptr) return nullptr;
  const auto* record = static_cast<const SkeletonPageTexture*>(region->page->rendererObject);
  const int id = SkeletonPageTexture_Id(record);
  if (id < 0) return nullptr;
  return GR_Texture_Get(id, false, true, true, false);
}

// Emits the indexed triangles as a list, turned about (cx, cy), split into
// batches the back end can take.
void EmitTriangles(void* texture, const float* positions, const float* uvs, const uint16_t* indices,
                   int count, uint32_t colour, float sinA, float cosA, float cx, float cy) {
  // Rounded down to a multiple of three so that no triangle is split between batches: a limit of
  // 1000 gives 999. The minimum of 3 keeps the loop advancing.
  const int most = std::max(3, Graphics::GetMaxDynamicVertexCount() / 3 * 3);
  for (int start = 0; start < count; start += most) {
    const int n = std::min(most, count - start);
    auto* v = static_cast<SkeletonVertex*>(Graphics::AllocVerts(kTriangleList, texture, kTexturedLayout, n));
    // The triangles not yet emitted are dropped; batches already filled stay.
    if (v == nullptr) return;
    for (int k = 0; k < n; ++k) {
      const int i = indices[start + k];
      const float dx = positions[2 * i] - cx, dy = positions[2 * i + 1] - cy;
      v[k] = {cosA * dx - sinA * dy + cx,
              sinA * dx + cosA * dy + cy,
              GR_Depth,
              colour,
              uvs[2 * i],
              uvs[2 * i + 1]};
    }
  }
}

// Sends the slot's tint-black value when a user shader with the uniform
// draws and the value (or the shader) changed.
void SendTintBlack(const skel::Slot& slot, float red, float green, float blue, float alpha,
                   bool& shaderChanged) {
  if (g_tintShader == nullptr || g_tintUniform == -1) return;
  // A slot without a dark colour still sends a value, with zero colour and the draw's alpha, so
  // the previous slot's tint does not carry over.
  const skel::Color dark = slot.hasDarkColor ? slot.darkColor : skel::Color{0, 0, 0, 0};
  const float value[4] = {dark.r * red, dark.g * green, dark.b * blue, alpha};
  // After a shader change the value goes out even when equal, because `g_tintSent` describes what
  // the former shader was given.
  if (!shaderChanged && std::memcmp(value, g_tintSent, sizeof value) == 0) return;
  // The flush comes first so that vertices already batched are drawn with the old value.
  Graphics::Flush();
  std::memcpy(g_tintSent, value, sizeof value);
  Shader_Set_Uniform_FA(g_tintUniform, 4, g_tintSent);
  shaderChanged = false;
}

// Poses a skeleton instance without an instance to report to.
void Pose(CSkeletonInstance& skeleton, float frame, float x, float y, float xscale, float yscale, float angle,
          const CSprite* sprite) {
  skeleton.SetAnimationTransform(frame, x, y, xscale, yscale, angle, nullptr, sprite);
}

// Draws an instance whose transform has already been applied, turning it about the screen origin
// the instance reports. The sprite supplies the clipper and the premultiplied setting, and is not
// const because the draw may create that clipper.
void DrawPosed(CSkeletonSprite& sprite, const CSkeletonInstance& instance, uint32_t colour, float alpha,
               float angle) {
  if (instance.GetSkeleton() == nullptr) return;
  float sx = 0, sy = 0;
  instance.GetScreenOrigin(sx, sy);
  SkeletonDraw_Skeleton(sprite, *instance.GetSkeleton(), colour, alpha, angle, sx, sy);
}

// Every entry point that takes a sprite asks this first, since they go on to dereference
// `i_skeleton`.
bool HasSkeletonData(const CSprite* sprite) {
  return sprite != nullptr && sprite->IsSkeleton() && sprite->i_skeleton != nullptr &&
         sprite->i_skeleton->HasData();
}

void SelectNamed(CSkeletonInstance& skeleton, const char* animation, const char* skin) {
  skeleton.SelectAnimationExt(animation, 0, true, nullptr);
  skeleton.SelectSkin(skin);
}

}  // namespace

// Premultiplied pages change the source factor only for normal and additive slots; multiply and
// screen use the same pair either way.
void Skeleton_ConvertBlend(skel::BlendMode mode, bool premultiplied, int& source, int& destination) {
  switch (mode) {
    case skel::BlendMode::Normal:
      source = premultiplied ? 2 : 5, destination = 6;
      return;
    case skel::BlendMode::Additive:
      source = premultiplied ? 2 : 5, destination = 2;
      return;
    case skel::BlendMode::Multiply:
      source = 9, destination = 6;
      return;
    case skel::BlendMode::Screen:
      source = 2, destination = 4;
      return;
  }
  // A mode outside the four cases gets the normal pair for pages that are not premultiplied.
  source = 5, destination = 6;
}

// Draws the slots in draw order. Red is the low byte of `colour`; its top byte is not used, as
// opacity comes from `alpha`. The skeleton must already be posed, and (cx, cy) is the point that
// `angle` turns it about.
void SkeletonDraw_Skeleton(CSkeletonSprite& sprite, const skel::Skeleton& skeleton, uint32_t colour,
                           float alpha, float angle, float cx, float cy) {
  const bool perSlot = g_SkeletonPerSlotBlendModes;
  uint32_t saved[4] = {};
  const eRenderState blendStates[4] = {eRenderState_SrcBlend, eRenderState_DestBlend,
                                       eRenderState_SrcBlendAlpha, eRenderState_DestBlendAlpha};
  if (perSlot)
    for (int i = 0; i < 4; ++i) saved[i] = g_States.GetRenderState(blendStates[i]);

  bool shaderChanged = false;
  // The uniform is looked up only when the active shader differs from the one last seen, not on
  // every draw.
  if (g_ActiveUserShader != g_tintShader) {
    g_tintShader = g_ActiveUserShader;
    shaderChanged = true;
    g_tintUniform = g_tintShader != nullptr && g_tintShader->programIndex >= 0
                        ? Shader_Get_Uniform_Handle(g_tintShader->programIndex, kSkeletonTintBlackUniform)
                        : -1;
  }

  skel::SkeletonClipping* clipper = sprite.Clipper();
  const float red = float(colour & 0xFF) / 255.0f, green = float((colour >> 8) & 0xFF) / 255.0f,
              blue = float((colour >> 16) & 0xFF) / 255.0f;
  // Degrees to radians with the sign turned: at 90 the sine is -1, so a point one unit right of
  // the centre moves to one unit less in y.
  const float radians = angle * kPi / -180.0f;
  const float sinA = std::sin(radians), cosA = std::cos(radians);
  const bool premultiplied = sprite.GetPremultiplied();

  for (const skel::Slot* slot : skeleton.drawOrder) {
    const skel::Attachment* attachment = slot->attachment;
    if (attachment == nullptr) {
      // An empty slot is still reported to the clipper, so a clip meant to end at this slot does
      // not run on.
      if (clipper != nullptr) clipper->ClipEnd(*slot);
      continue;
    }
    if (perSlot) {
      int source = 0, destination = 0;
      Skeleton_ConvertBlend(slot->data->blendMode, premultiplied, source, destination);
      g_States.SetRenderState(eRenderState_SrcBlend, uint32_t(source));
      g_States.SetRenderState(eRenderState_SrcBlendAlpha, uint32_t(source));
      g_States.SetRenderState(eRenderState_DestBlend, uint32_t(destination));
      g_States.SetRenderState(eRenderState_DestBlendAlpha, uint32_t(destination));
    }
    skel::Color own{1, 1, 1, 1};
    if (attachment->type == skel::AttachmentType::Region)
      own = static_cast<const skel::RegionAttachment*>(attachment)->color;
    else if (attachment->type == skel::AttachmentType::Mesh)
      own = static_cast<const skel::MeshAttachment*>(attachment)->color;
    const skel::Color& body = skeleton.color;
    const skel::Color& tint = slot->color;
    SendTintBlack(*slot, red, green, blue, alpha, shaderChanged);

    // A clipping attachment draws nothing itself. The clipper is made the first time one is met
    // and then kept in the local pointer for the following slots; `continue` passes over the
    // ClipEnd call for this slot.
    if (attachment->type == skel::AttachmentType::Clipping) {
      (clipper != nullptr ? *clipper : *(clipper = &sprite.MakeClipper()))
          .ClipStart(*slot, *static_cast<const skel::ClippingAttachment*>(attachment), skeleton);
      continue;
    }

    const float* positions = nullptr;
    const float* uvs = nullptr;
    const uint16_t* indices = nullptr;
    int indexCount = 0;
    const skel::AtlasRegion* region = nullptr;
    if (attachment->type == skel::AttachmentType::Mesh) {
      const auto* mesh = static_cast<const skel::MeshAttachment*>(attachment);
      // Counts floats, two for each vertex, as do the texture coordinates it is compared with.
      const int length = mesh->worldVerticesLength;
      // A mesh whose lists disagree with its vertex count is not drawn.
      if (length > 0 && mesh->uvs.size() >= size_t(length)) {
        float* world = WorldVertices(size_t(length));
        skel::VertexAttachment_ComputeWorldVertices(*mesh, *slot, skeleton, 0, length, world, 0, 2);
        bool inRange = true;
        // With a length of 8, index 3 reads floats 6 and 7, while index 4 would read past the end.
        // A single such index leaves the count at 0, and the whole mesh is skipped.
        for (const uint16_t i : mesh->triangles) inRange = inRange && 2 * int(i) + 1 < length;
        if (inRange) {
          positions = world;
          uvs = mesh->uvs.data();
          indices = mesh->triangles.data();
          indexCount = int(mesh->triangles.size());
        }
      }
      region = mesh->region;
    } else if (attachment->type == skel::AttachmentType::Region) {
      const auto* quad = static_cast<const skel::RegionAttachment*>(attachment);
      float* world = WorldVertices(8);
      skel::RegionAttachment_ComputeWorldVertices(*quad, *slot->bone, world, 0, 2);
      positions = world;
      uvs = quad->uvs;
      indices = kQuadTriangles;
      indexCount = 6;
      region = quad->region;
    }
    // The page's texture is asked for only when there is something to draw.
    TextureTableEntry* texture = indexCount > 0 ? PageTexture(region) : nullptr;
    if (texture != nullptr && clipper != nullptr && clipper->IsClipping()) {
      // Clipping can remove or add triangles, so all three lists and the count are taken again
      // from the clipper. The count may now be 0, hence the second check before emitting.
      clipper->ClipTriangles(positions, indices, indexCount, uvs);
      positions = clipper->ClippedVertices().data();
      uvs = clipper->ClippedUVs().data();
      indices = clipper->ClippedTriangles().data();
      indexCount = int(clipper->ClippedTriangles().size());
    }
    if (texture != nullptr && indexCount > 0) {
      // Attachment, skeleton, slot and draw colour are multiplied per channel before rounding.
      // With a slot red of 0.5 and the rest at full, the low byte is 127.
      const uint32_t word = ChannelByte(own.r * body.r * tint.r * red) |
                            ChannelByte(own.g * body.g * tint.g * green) << 8 |
                            ChannelByte(own.b * body.b * tint.b * blue) << 16 |
                            ChannelByte(own.a * body.a * tint.a * alpha) << 24;
      EmitTriangles(texture->texture, positions, uvs, indices, indexCount, word, sinA, cosA, cx, cy);
    }
    // Reported after drawing, so the slot at which a clip ends is itself still clipped.
    if (clipper != nullptr) clipper->ClipEnd(*slot);
  }
  // The clipper belongs to the sprite and outlives this draw; ending a clip still open keeps it
  // from cutting the next skeleton drawn.
  if (clipper != nullptr) clipper->ClipEnd();
  if (perSlot)
    for (int i = 0; i < 4; ++i) g_States.SetRenderState(blendStates[i], saved[i]);
}

// Uses the drawing instance's own skeleton when there is one, so its animation state carries on;
// otherwise a temporary is posed through SkeletonDraw_Named with no animation or skin named.
void SkeletonDraw_Sprite(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha) {
  if (!HasSkeletonData(sprite)) return;
  CInstance* instance = g_SkeletonDrawInstance;
  CSkeletonInstance* own = instance != nullptr && g_SkeletonInstanceHooks.skeletonOf != nullptr
                               ? g_SkeletonInstanceHooks.skeletonOf(instance)
                               : nullptr;
  if (own == nullptr) {
    SkeletonDraw_Named(sprite, nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
    return;
  }
  if (own->GetSkeleton() == nullptr) return;
  own->SetAnimationTransform(frame, x, y, xscale, yscale, angle, instance, sprite);
  // The instance's scripts may have changed its sprite while told of events.
  if (own != g_SkeletonInstanceHooks.skeletonOf(instance)) return;
  DrawPosed(*sprite->i_skeleton, *own, colour, alpha, angle);
  if (own->DrawCollision()) SkeletonDraw_CollisionBounds(own->Bounds());
}

// Poses `own` when it has a skeleton, and a temporary otherwise. A selection made on `own` stays
// with it after the draw.
void SkeletonDraw_Named(const CSprite* sprite, const char* animation, const char* skin, float frame, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
                        CSkeletonInstance* own) {
  if (!HasSkeletonData(sprite)) return;
  std::unique_ptr<CSkeletonInstance> temporary;
  CSkeletonInstance* skeleton = own;
  if (skeleton == nullptr || skeleton->GetSkeleton() == nullptr) {
    temporary = std::make_unique<CSkeletonInstance>(sprite->i_skeleton);
    skeleton = temporary.get();
  }
  if (skeleton->GetSkeleton() == nullptr) return;
  // A copy of the name, since it is compared again after the selection. The animation is selected
  // again only when null or different, so repeated draws of the same one do not restart it, and
  // the skeleton is marked dirty only if the name really changed.
  const std::string before = skeleton->GetAnimation(0);
  if (animation == nullptr || before != animation) skeleton->SelectAnimationExt(animation, 0, true, nullptr);
  skeleton->SelectSkin(skin);
  if (before != skeleton->GetAnimation(0)) skeleton->SetDirty();
  Pose(*skeleton, frame, x, y, xscale, yscale, angle, sprite);
  DrawPosed(*sprite->i_skeleton, *skeleton, colour, alpha, angle);
}

// Like the named draw, but posed by a time instead of a frame, and on a fresh instance each call,
// so nothing carries over.
void SkeletonDraw_Time(const CSprite* sprite, const char* animation, const char* skin, float time, float x,
                       float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
  if (!HasSkeletonData(sprite)) return;
  CSkeletonInstance skeleton(sprite->i_skeleton);
  if (skeleton.GetSkeleton() == nullptr) return;
  SelectNamed(skeleton, animation, skin);
  skeleton.SetAnimationTransformTime(time, x, y, xscale, yscale, angle);
  DrawPosed(*sprite->i_skeleton, skeleton, colour, alpha, angle);
}

// Works on a copy, leaving the pose and selections of `source` alone.
void SkeletonDraw_Frame(const CSprite* sprite, const CSkeletonInstance& source, const char* animation,
                        const char* skin, float frame, float x, float y, float xscale, float yscale,
                        float angle, uint32_t colour, float alpha) {
  if (!HasSkeletonData(sprite) || source.GetSkeleton() == nullptr) return;
  CSkeletonInstance copy(source);
  if (copy.GetSkeleton() == nullptr) return;
  SelectNamed(copy, animation, skin);
  Pose(copy, frame, x, y, xscale, yscale, angle, nullptr);
  // Done after posing, so that the attachments `source` shows now replace those chosen by the
  // animation or skin. Slots empty in `source` are passed over and keep what the copy has.
  for (const skel::Slot& slot : source.GetSkeleton()->slots)
    if (slot.attachment != nullptr)
      copy.SetAttachment(slot.data->name.c_str(), slot.attachment->name.c_str(), true);
  DrawPosed(*sprite->i_skeleton, copy, colour, alpha, angle);
}

// Poses a temporary only to obtain its bounds; no skin is selected and no attachment is drawn.
void SkeletonDraw_Collision(const CSprite* sprite, const char* animation, float frame, float x, float y,
                            float xscale, float yscale, float angle) {
  if (!HasSkeletonData(sprite)) return;
  CSkeletonInstance skeleton(sprite->i_skeleton);
  if (skeleton.GetSkeleton() == nullptr) return;
  skeleton.SelectAnimationExt(animation, 0, true, nullptr);
  Pose(skeleton, frame, x, y, xscale, yscale, angle, sprite);
  SkeletonDraw_CollisionBounds(skeleton.Bounds());
}

namespace {

// With a user shader active, the line is sent in the textured layout with the white texture, so
// the shader gets the same vertex format as for the skeleton. Without that texture nothing is
// drawn.
void CollisionLine(float x1, float y1, float x2, float y2) {
  if (g_ActiveUserShader == nullptr) {
    GR_Draw_Line(x1, y1, x2, y2);
    return;
  }
  if (g_SolidWhiteTexturePtr == nullptr) return;
  auto* v = static_cast<SkeletonVertex*>(
      Graphics::AllocVerts(kLineList, g_SolidWhiteTexturePtr, kTexturedLayout, 2));
  if (v == nullptr) return;
  const uint32_t colour = Draw_Color;
  v[0] = {x1, y1, GR_Depth, colour, 0, 0};
  v[1] = {x2, y2, GR_Depth, colour, 0, 0};
}

}  // namespace

// Draws the surrounding box first, then the outline of each polygon; with no polygons the box is
// not drawn either.
void SkeletonDraw_CollisionBounds(const skel::SkeletonBounds& bounds) {
  if (bounds.Count() == 0) return;
  CollisionLine(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
  CollisionLine(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
  CollisionLine(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
  CollisionLine(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
  for (const std::vector<float>& polygon : bounds.polygons) {
    const size_t n = polygon.size() / 2;
    // With 0 or 1 floats `n` is 0, and the index 2 * n - 2 of the closing line would wrap round.
    if (polygon.size() <= 1) continue;
    for (size_t i = 0; i + 1 < n; ++i)
      CollisionLine(polygon[2 * i], polygon[2 * i + 1], polygon[2 * i + 2], polygon[2 * i + 3]);
    // Closes the outline: for a triangle of 6 floats the loop draws two sides and this one runs
    // from floats 4 and 5 back to 0 and 1.
    CollisionLine(polygon[2 * n - 2], polygon[2 * n - 1], polygon[0], polygon[1]);
  }
}

// Afterwards the next draw with a user shader looks its uniform up again and sends the tint even
// if the value is the same as before.
void SkeletonDraw_Reset() {
  g_tintShader = nullptr;
  g_tintUniform = -1;
  std::fill(std::begin(g_tintSent), std::end(g_tintSent), 0.0f);
}
