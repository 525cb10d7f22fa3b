// CSkeletonInstance: the live, per-instance side of a skeleton sprite: its
// own pose over the sprite's shared data, the skin it shows (by name or a
// script's skin object), the region attachments made for it at run time, slot
// tints and bone data. Main thread only.
//
// Bone and slot queries report through ds maps; the bone-state calls take the
// instance's image angle (degrees) rather than the instance itself, so this
// module needs nothing of the instance layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Files/Animation/SkelAnimationState.h"
#include "Files/Animation/SkelAtlas.h"
#include "Files/Animation/SkelBounds.h"
#include "Files/Animation/SkelData.h"
#include "Files/Animation/SkelSkeleton.h"
#include "Files/Graphics/QJRect.h"
#include "Files/Sprite/SkeletonSprite.h"

class CDS_List;
class CInstance;
class CSkeletonSkin;
class CSprite;

class CSkeletonInstance {
 public:
  // Without skeleton data the instance has no skeleton: every query then
  // reports nothing.
  explicit CSkeletonInstance(const CSkeletonSprite* sprite);
  // A copy showing what the source shows: its skin (sharing a skin object),
  // copies of its run-time attachments, its slots' attachments, its position.
  explicit CSkeletonInstance(const CSkeletonInstance& source);
  ~CSkeletonInstance();
  CSkeletonInstance& operator=(const CSkeletonInstance&) = delete;

  void SetupSkeletonData(skel::SkeletonData* data);
  skel::Skeleton* GetSkeleton() const { return m_skeleton.get(); }
  skel::SkeletonData* GetSkeletonData() const { return m_data; }

  // ---- skins ----
  // A new skin object named `name` holding each named skin of the data in
  // order; a missing name logs "Skin %s not found in skeleton\n".
  CSkeletonSkin* CreateSkinFromSkins(const char* name, const char* const* skins, int count);
  // Null: the default skin. The skin already shown changes nothing; another
  // resets slots to their setup attachments, colours and draw order.
  void SelectSkin(const char* name);
  void SelectSkin(CSkeletonSkin* skin);
  // Draw order to slot order; each slot its setup colours and attachment.
  void SetOnlySkinSlots(skel::Skeleton* skeleton);
  // The shown skin's name; "" for none.
  const char* GetSkin() const;
  CSkeletonSkin* GetRuntimeSkin() const { return m_runtimeSkin; }

  // ---- attachments ----
  // A null attachment clears the slot. Unless customOnly, the shown skin and
  // then every skin of the data are asked for (slot, name); then run-time
  // attachments by name, on any slot. Nothing found leaves the slot as it is.
  void SetAttachment(const char* slot, const char* attachment, bool customOnly);
  // The slot's attachment name; "" for a missing slot or one showing nothing.
  const char* GetAttachment(const char* slot) const;
  // The name when a skin holds it for the slot (a null or missing slot
  // finds nothing in the skins) or a run-time attachment has it; else null.
  const char* FindAttachment(const char* slot, const char* attachment, bool customOnly) const;
  // A region attachment from a frame of a bitmap sprite (offset by the
  // frame's crop); false, with a console line, for a sprite without frames.
  bool CreateAttachment(const char* name, const CSprite* sprite, int frame, float x, float y, float xscale,
                        float yscale, float rotation, int colour, float alpha, bool replace);
  // A region attachment over a texture rectangle. A name already made raises
  // "Custom attachment with name '%s' already exists" unless replace, which
  // puts the new one on every slot showing the old one.
  bool CreateAttachment(const char* name, const char* pageName, int textureId, int width, int height, float u,
                        float v, float u2, float v2, float x, float y, float xscale, float yscale,
                        float rotation, const skel::Color& colour, bool replace);
  void ReplaceSlotAttachments(const skel::Attachment* old, skel::Attachment* replacement);
  // Takes the first run-time attachment of that name off every slot and
  // destroys it; false when there is none.
  bool DestroyAttachment(const char* name);
  int RuntimeAttachmentCount() const { return int(m_runtime.size()); }
  skel::RegionAttachment* RuntimeAttachment(int i) const;

  // ---- slots ----
  // Red in the low byte; alpha unchanged. Nothing for a missing slot.
  void SetSlotColour(const char* slot, int colour);
  void SetSlotAlpha(const char* slot, float alpha);
  // red | green << 8 | blue << 16 | 0xFF000000, channels clamped; 0xFFFFFFFF
  // for a missing slot.
  uint32_t GetSlotColour(const char* slot) const;
  float GetSlotAlpha(const char* slot) const;  // 1 for a missing slot
  // Per slot a new ds map {"name", "bone", "attachment" (or "(none)")}.
  void GetSlotData(CDS_List* list) const;

  // ---- bones ----
  // Setup data of the bone (shared by every instance of the sprite) to and
  // from a ds map; false without bone or map.
  bool GetBoneData(const char* bone, int map) const;
  bool SetBoneData(const char* bone, int map);
  // Current state with world positions as seen on screen: the instance's
  // image angle turns them about the skeleton's position.
  bool GetBoneState(float imageAngle, const char* bone, int map) const;
  bool SetBoneState(float imageAngle, const char* bone, int map);

  // ---- animation (SkeletonInstanceAnimation.cpp) ----
  // Frames are converted to seconds at the sprite's playback speed when it
  // counts frames per second (speed type other than 1), else at the game's
  // frames per second; the image-index queries always use the game's,
  // truncated.

  // True when the new animation mixes in from the one the track played. A
  // null name on track 0 picks the first animation; a missing one selects
  // nothing.
  bool SelectAnimationExt(const char* name, int track, bool loop, CInstance* instance);
  bool SelectAnimation(const char* name, bool loop, CInstance* instance) {
    return SelectAnimationExt(name, 0, loop, instance);
  }
  void SetAnimationMix(const char* from, const char* to, float duration);
  // Nothing for a track out of range; mixOut fades the track to nothing over
  // duration, else it is cleared at once.
  void ClearAnimation(int track, bool mixOut, float duration);
  // "" for a bad or empty track.
  const char* GetAnimation(int track) const;
  float FrameCount(const CSprite* sprite, int track) const;
  float FrameDuration(const CSprite* sprite) const;
  float ImageIndex(int track) const;
  void SetImageIndex(int track, float frame);
  bool Looping(int track) const;
  bool Finished(int track) const;
  // Poses the skeleton for frame `frame` of track 0 at the given place;
  // true when the pose was recomputed. With an instance, its animation
  // update event runs before the world transform.
  bool SetAnimationTransform(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, const CSprite* sprite);
  bool SetAnimationTransformTime(float time, float x, float y, float xscale, float yscale, float angle);
  void GetScreenOrigin(float& x, float& y) const;
  // Seconds; 0 with a warning for a missing animation.
  float GetDuration(const char* animation) const;
  int GetFrames(const char* animation) const;
  // The frames (time x game frames per second) of the animation's keys of
  // that event, in key order; empty with a warning when there are none.
  std::vector<float> GetAnimationEventFrames(const char* animation, const char* event) const;
  // The state's listener: an event key runs the draw instance's animation
  // event with event_data describing it.
  void EventCallback(int track, skel::EventType type, const skel::Event* event);

  skel::AnimationState* GetAnimationState() const { return m_state.get(); }
  skel::AnimationStateData* GetAnimationStateData() const { return m_stateData.get(); }
  const skel::Animation* CurrentAnimation() const { return m_currentAnimation; }
  float LastFrame() const { return m_lastFrame; }
  int Direction() const { return m_direction; }
  bool Dirty() const { return m_dirty; }
  void SetDirty() { m_dirty = true; }
  float Angle() const { return m_angle; }
  bool DrawCollision() const { return m_drawCollision; }
  void SetDrawCollision(bool on) { m_drawCollision = on; }

  // ---- bounds and collisions (SkeletonInstanceBounds.cpp) ----
  // The bounding-box polygons of the last pose, turned by the instance's
  // angle about the skeleton's position as drawing turns the picture.
  const skel::SkeletonBounds& Bounds() const { return m_bounds; }
  void UpdateWorldTransformAndBounds();
  bool GetBoundingBox(float& minX, float& minY, float& maxX, float& maxY);
  int GetNumBoundingBoxAttachments();
  // False for an index out of range; any of the outputs may be null.
  bool GetBoundingBoxAttachment(int index, std::string* name, int* vertexCount, std::vector<float>* vertices);
  // Each poses first (as drawing would) and then tests the polygons.
  bool PointCollision(float frame, float x, float y, float xscale, float yscale, float angle, float px,
                      float py);
  bool LineCollision(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                     float y1, float x2, float y2);
  // The diagonal, then the four sides: a polygon wholly inside the
  // rectangle off the diagonal, or a rectangle wholly inside a polygon,
  // does not collide.
  bool RectangleCollision(float frame, float x, float y, float xscale, float yscale, float angle, float x1,
                          float y1, float x2, float y2);
  // Poses for the draw instance's sprite (no instance told) and writes the
  // polygons' box; false, out untouched, without bounding boxes.
  bool ComputeBoundingBox(tagQJRECT& out, float frame, float x, float y, float xscale, float yscale,
                          float angle);
  // Pixels of the ellipse inscribed in r that lie in this skeleton's box,
  // within the frame the transform maps the box to, and inside a polygon.
  bool EllipseCollision(float frame, float x, float y, float xscale, float yscale, float angle,
                        const tagQJRECT& r);
  // Pixels of the other instance's box (otherBox) set in the other sprite's
  // mask of otherFrame under its transform and inside one of this
  // skeleton's polygons.
  bool SpriteCollision(float frame, float x, float y, float xscale, float yscale, float angle,
                       const CSprite* other, const tagQJRECT& otherBox, int otherFrame, float otherX,
                       float otherY, float otherXscale, float otherYscale, float otherAngle);
  // Edges of the other's polygons against this one's: polygons nested
  // without crossing edges do not collide.
  bool SkeletonCollision(float frame, float x, float y, float xscale, float yscale, float angle,
                         CSkeletonInstance& other, float otherFrame, float otherX, float otherY,
                         float otherXscale, float otherYscale, float otherAngle);
  // Names of the slots whose shown attachment holds the point in the last
  // pose (world vertices, not turned by the angle), topmost first: regions
  // and meshes by their triangles' winding, bounding boxes by theirs.
  std::vector<std::string> SlotsAtPoint(float px, float py) const;

 private:
  struct Runtime {
    std::shared_ptr<skel::RegionAttachment> attachment;
    std::unique_ptr<skel::Atlas> atlas;
    std::unique_ptr<SkeletonPageTexture> record;
  };
  void ReleaseRuntimeSkin();

  skel::TrackEntry* Track(int track) const;
  void CopyAnimationFrom(const CSkeletonInstance& source);

  float m_lastFrame = 0;
  int m_direction = 0;
  bool m_drawCollision = false;
  bool m_dirty = false;
  float m_angle = 0;
  skel::SkeletonData* m_data = nullptr;
  std::unique_ptr<skel::Skeleton> m_skeleton;
  const skel::Animation* m_currentAnimation = nullptr;
  skel::SkeletonBounds m_bounds;
  // Declared after the skeleton: the state goes first.
  std::unique_ptr<skel::AnimationStateData> m_stateData;
  std::unique_ptr<skel::AnimationState> m_state;
  CSkeletonSkin* m_runtimeSkin = nullptr;
  std::vector<Runtime> m_runtime;
};
