// Drawing skeleton sprites: a posed skeleton's region and mesh attachments
// go into the vertex batch as triangles, turned about the skeleton's
// position, clipped by clipping attachments, optionally with each slot's own
// blend mode and with the active user shader's tint-black colour. The roads
// pose a skeleton (the drawn instance's own, or a temporary one) and hand it
// to SkeletonDraw_Skeleton. Main thread only; not reentrant.
#pragma once

#include <cstdint>

#include "Files/Animation/SkelData.h"

class CSkeletonInstance;
class CSkeletonSprite;
class CSprite;
namespace skel {
class Skeleton;
class SkeletonBounds;
}  // namespace skel

// Each slot drawn with its own blend mode (draw_enable_skeleton_blendmodes).
extern bool g_SkeletonPerSlotBlendModes;

// The user shader's uniform skeletons send the slot's dark colour to.
constexpr const char* kSkeletonTintBlackUniform = "kz_SpineTintBlackColour";

// Source and destination blend factors (the engine's blend numbers) of a
// slot's blend mode for premultiplied or straight pictures.
void Skeleton_ConvertBlend(skel::BlendMode mode, bool premultiplied, int& source, int& destination);

// The posed skeleton's slots in draw order, each vertex turned by -angle
// degrees about (cx, cy). Colour: the engine's 24-bit colour, red low.
void SkeletonDraw_Skeleton(CSkeletonSprite& sprite, const skel::Skeleton& skeleton, uint32_t colour,
                           float alpha, float angle, float cx, float cy);

// The sprite road: the draw instance's own skeleton posed at the frame (its
// animation update and event keys go to it), else a temporary skeleton of
// the first animation and the default skin.
void SkeletonDraw_Sprite(const CSprite* sprite, float frame, float x, float y, float xscale, float yscale,
                         float angle, uint32_t colour, float alpha);
// By animation and skin names (null: the first animation, the default
// skin), on `own` when given (it keeps the pose) or a temporary skeleton.
void SkeletonDraw_Named(const CSprite* sprite, const char* animation, const char* skin, float frame, float x,
                        float y, float xscale, float yscale, float angle, uint32_t colour, float alpha,
                        CSkeletonInstance* own);
// A temporary skeleton at a time in seconds; an animation of no length
// draws its frame 0.
void SkeletonDraw_Time(const CSprite* sprite, const char* animation, const char* skin, float time, float x,
                       float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
// A copy of source posed with the animation, skin and frame, showing the
// run-time attachments source's slots show.
void SkeletonDraw_Frame(const CSprite* sprite, const CSkeletonInstance& source, const char* animation,
                        const char* skin, float frame, float x, float y, float xscale, float yscale,
                        float angle, uint32_t colour, float alpha);
// Outlines of a temporary skeleton's bounding boxes at the frame.
void SkeletonDraw_Collision(const CSprite* sprite, const char* animation, float frame, float x, float y,
                            float xscale, float yscale, float angle);
// The bounds' box, then each polygon, as lines in the draw colour.
void SkeletonDraw_CollisionBounds(const skel::SkeletonBounds& bounds);

// The tint-black cache and the remembered user shader forgotten (tests,
// shader table reloads).
void SkeletonDraw_Reset();
